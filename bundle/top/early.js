'use strict';
// The program may call page functions before the page's modules have run;
// those calls wait here until the workbench takes them over.
(function () {
  var early = window.workbenchEarlyCalls = [];
  ['loadfail', 'qqcomplate', 'wxcomplate', 'QQGroup'].forEach(function (name) {
    window[name] = function () { early.push([name, Array.prototype.slice.call(arguments)]); };
  });
})();
