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
// Lets the test run script in this page: fetches scripts from the server,
// runs each as an async function body and posts what it returned.
async function drive() {
  const AsyncFunction = Object.getPrototypeOf(async function () {}).constructor;
  for (;;) {
    let response;
    try {
      response = await fetch('/script');
    } catch (error) {
      await new Promise(resolve => setTimeout(resolve, 200));
      continue;
    }
    if (response.status !== 200) continue;
    const script = await response.json();
    let value;
    try {
      value = await new AsyncFunction(script.body)();
    } catch (error) {
      value = { error: String(error && error.stack || error) };
    }
    await report('eval-' + script.id, { value: value === undefined ? null : value });
  }
}
// Resolves once the condition holds, or with false after the time-out.
async function until(condition, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (condition()) return true;
    await new Promise(resolve => setTimeout(resolve, 25));
  }
  return false;
}
