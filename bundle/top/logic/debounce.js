// Runs work once a burst of calls has gone quiet, and at least every
// `maxWaitMs` while the burst lasts, so that thousands of notices cost a
// handful of runs. No DOM here; timers are injected for tests.

const defaultTimers = {
  set: (run, ms) => setTimeout(run, ms),
  clear: id => clearTimeout(id),
  now: () => Date.now(),
};

export function debounce(work, { quietMs, maxWaitMs = Infinity, timers = defaultTimers }) {
  let timer = null;
  let firstAt = null;
  const fire = () => {
    timers.clear(timer);
    timer = null;
    firstAt = null;
    work();
  };
  return {
    call() {
      const now = timers.now();
      if (firstAt === null) firstAt = now;
      if (timer !== null) timers.clear(timer);
      timer = timers.set(fire, Math.max(0, Math.min(quietMs, firstAt + maxWaitMs - now)));
    },
    // Runs now what is waiting, if anything.
    flush() { if (timer !== null) fire(); },
    get pending() { return timer !== null; },
  };
}
