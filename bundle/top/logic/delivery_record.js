// What the delivery log keeps of one queue entry. No DOM here.
import { dateTimeText } from './time.js';

// A short fingerprint of the message sent (FNV-1a over its UTF-16 units):
// enough to tell messages apart in the log without keeping their text.
export function digestOf(text) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i += 1) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash.toString(16).padStart(8, '0');
}

// The store's outcome for a finished entry; null for one the queue never
// reached (stopped before it), which leaves no record.
export function storeOutcome(entry) {
  switch (entry.status) {
    case 'landed': return { outcome: 'sent', reason: '' };
    case 'sent': return { outcome: 'sent', reason: 'unconfirmed' };
    case 'failed': return { outcome: 'failed', reason: entry.reason || entry.title || '' };
    default: return null;
  }
}

// A broadcast's name, told apart from others started the same minute: the
// second it started and what it sends.
export function campaignName(items, now = new Date()) {
  const first = String(items[0]?.title ?? '').trim();
  const shown = first.length > 16 ? `${first.slice(0, 16)}…` : first;
  const what = !shown ? `${items.length} 件商品` : items.length > 1 ? `${shown} 等 ${items.length} 件` : shown;
  return `群发 ${dateTimeText(now)} · ${what}`;
}

// The campaign the store keeps for one broadcast.
// It keeps each item's template fields, so that a scheduled or resumed run
// builds the same messages later.
export function campaignOf(items, targets, template, { pacing = {}, schedule = { kind: 'manual' }, name = '', now = new Date() } = {}) {
  const kept = ['title', 'price', 'coupon', 'commission', 'taoToken', 'shortUrl', 'pic', 'url'];
  return {
    name: name || campaignName(items, now),
    template,
    items: items.map(item => ({ id: String(item.id), ...Object.fromEntries(kept.map(field => [field, String(item[field] ?? '')])), ...(item.message ? { message: String(item.message) } : {}) })),
    targets: targets.map(target => ({ kind: target.kind, name: target.name })),
    pacing,
    schedule,
  };
}
