'use strict';

// The main window calls this when the maker's site cannot be reached.
function loadfail() {
  document.getElementById('starting').hidden = true;
  document.getElementById('offline').hidden = false;
}

(function () {
  function command(name) {
    return function () {
      if (typeof TApp !== 'undefined') TApp[name]();
    };
  }
  document.getElementById('min').addEventListener('click', command('hWMin'));
  document.getElementById('max').addEventListener('click', command('hWMax'));
  document.getElementById('close').addEventListener('click', command('hExitApp'));
  document.getElementById('caption').addEventListener('mousedown', function (event) {
    if (event.target.tagName !== 'BUTTON' && typeof TApp !== 'undefined') TApp.hWMove();
  });
})();
