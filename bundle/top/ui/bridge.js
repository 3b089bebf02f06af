// The program's script object, and the page functions it calls back.

export function bridge() {
  return typeof TApp === 'object' && TApp ? TApp : null;
}

export function available() {
  return bridge() !== null;
}

// Calls a command; undefined when the page runs outside the program.
export function call(name, ...args) {
  const app = bridge();
  if (!app || typeof app[name] !== 'function') return undefined;
  return app[name](...args);
}

// Page functions the program calls by name. Calls that came before the
// workbench was ready (early.js kept them) are replayed in order.
export function answerPageFunction(name, handler) {
  window[name] = (...args) => {
    try {
      handler(...args);
    } catch (error) {
      console.error(name, error);
    }
  };
  const early = window.workbenchEarlyCalls ?? [];
  for (const [called, args] of early.filter(([called]) => called === name)) window[called](...args);
  window.workbenchEarlyCalls = early.filter(([called]) => called !== name);
}

// Promotion links: hToTkUrl is posted and answers later through a page
// function with the item id; several may be outstanding at once.
const linkWaiters = new Map();
const LINK_CALLBACK = 'workbenchLink';

window[LINK_CALLBACK] = (iid, reply) => {
  const key = String(iid);
  const waiters = linkWaiters.get(key) ?? [];
  linkWaiters.delete(key);
  for (const waiter of waiters) waiter.resolve({ reply });
};

// Answers { reply }, { timeout: true } (the program calls nothing back when
// the ad zone is not known yet) or { notPosted: true }.
export function requestLink(itemId, timeoutMs = 15000) {
  return new Promise(resolve => {
    const key = String(itemId);
    const waiter = { resolve: value => { clearTimeout(waiter.timer); resolve(value); } };
    waiter.timer = setTimeout(() => {
      const list = (linkWaiters.get(key) ?? []).filter(w => w !== waiter);
      if (list.length) linkWaiters.set(key, list); else linkWaiters.delete(key);
      resolve({ timeout: true });
    }, timeoutMs);
    linkWaiters.set(key, [...(linkWaiters.get(key) ?? []), waiter]);
    const posted = call('hToTkUrl', JSON.stringify({ iid: key, fun: LINK_CALLBACK }));
    if (posted !== 1) waiter.resolve({ notPosted: true });
  });
}
