'use strict';
// Page side of the tests: synchronous looks at the mailbox through the test
// server, and reports back to it.
function syncGet(path) {
  const request = new XMLHttpRequest();
  request.open('GET', path, false);
  request.send();
  return request.responseText;
}
function probe() { return JSON.parse(syncGet('/mailbox')); }
function setMainWnd(value) { syncGet('/set-mainwnd?value=' + value); }
function barrier(name, parties) { return syncGet('/barrier?name=' + name + '&parties=' + parties); }
function report(name, value) {
  return fetch('/result/' + name, { method: 'POST', body: JSON.stringify(value) });
}
function reportError(name, error) {
  report(name, { error: String(error && error.stack || error) });
}
