// Timers on a clock the test moves by hand.
export function fakeTimers() {
  let now = 0;
  let due = [];
  return {
    set: (run, ms) => { const id = Symbol('timer'); due.push({ id, at: now + ms, run }); return id; },
    clear: id => { due = due.filter(t => t.id !== id); },
    now: () => now,
    pending: () => due.length,
    // Runs every timer due by now + ms, in time order, the clock at each.
    advance(ms) {
      const until = now + ms;
      for (;;) {
        const next = due.filter(t => t.at <= until).sort((a, b) => a.at - b.at)[0];
        if (!next) break;
        due = due.filter(t => t !== next);
        now = Math.max(now, next.at);
        next.run();
      }
      now = until;
    },
  };
}
