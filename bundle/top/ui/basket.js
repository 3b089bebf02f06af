// The items picked for the next broadcast, shared by the tabs.
const items = [];
const listeners = new Set();

export const basket = {
  get items() { return items.slice(); },
  has(id) { return items.some(item => item.id === id); },
  add(item) {
    if (!item.id || this.has(item.id)) return false;
    items.push(item);
    changed();
    return true;
  },
  remove(id) {
    const at = items.findIndex(item => item.id === id);
    if (at >= 0) { items.splice(at, 1); changed(); }
  },
  update(id, fields) {
    const item = items.find(entry => entry.id === id);
    if (item) { Object.assign(item, fields); changed(); }
  },
  clear() { items.length = 0; changed(); },
  subscribe(listener) { listeners.add(listener); },
};

function changed() {
  for (const listener of listeners) listener(items.slice());
}
