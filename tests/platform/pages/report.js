'use strict';
// Page side of the tests: report to the site server, wait for page calls.
function report(name, value) {
  return fetch('/result/' + name, { method: 'POST', body: JSON.stringify(value) });
}
function param(name) { return new URLSearchParams(location.search).get(name); }
function until(condition, what) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    (function check() {
      if (condition()) return resolve();
      if (Date.now() - started > 20000) return reject(new Error('timed out waiting for ' + what));
      setTimeout(check, 20);
    })();
  });
}
function switches(query) { return fetch(param('api') + '/_emulator/switches?' + query); }
// Runs the steps and reports what they gathered, or the error that stopped them.
async function run(name, steps) {
  const r = {};
  try {
    await steps(r);
  } catch (error) {
    r.error = String(error && error.stack || error);
  }
  await report(name, r);
}
