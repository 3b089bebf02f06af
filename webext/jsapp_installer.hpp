#pragma once

namespace vorlane {

// Script that defines a bridge global (`TApp`, or the store's) in one frame.
// Called with the array of native command functions, the array of their
// names and the global's name, before any page
// script runs, so the built-ins it keeps are the real ones. Each read of
// `TApp` gives a new object; assignment is ignored; a function called on
// anything but such an object yields undefined and calls nothing.
inline constexpr const char *kJsAppInstaller = R"JS(
(function (natives, names, globalName) {
  'use strict';
  const tags = new WeakSet();
  const tag = WeakSet.prototype.add.bind(tags);
  const isApp = WeakSet.prototype.has.bind(tags);
  const apply = Reflect.apply;
  const define = Object.defineProperty;
  const count = names.length;
  const methods = [];
  for (let i = 0; i < count; ++i) {
    const native = natives[i];
    methods[i] = {
      [names[i]]: function () {
        return isApp(this) ? apply(native, undefined, arguments) : undefined;
      }
    }[names[i]];
  }
  function read() {
    const app = {};
    for (let i = 0; i < count; ++i)
      define(app, names[i], { value: methods[i], writable: true, enumerable: true, configurable: true });
    tag(app);
    return app;
  }
  define(globalThis, globalName, {
    get: read,
    set: function (value) {},
    enumerable: false,
    configurable: false
  });
})
)JS";

} // namespace vorlane
