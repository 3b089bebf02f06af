// What the delivery log keeps of one queue entry. No DOM here.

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

// The campaign the store keeps for one broadcast.
// It keeps each item's template fields, so that a scheduled or resumed run
// builds the same messages later.
export function campaignOf(items, targets, template, { pacing = {}, schedule = { kind: 'manual' }, name = '', now = new Date() } = {}) {
  const two = n => String(n).padStart(2, '0');
  const kept = ['title', 'price', 'coupon', 'commission', 'taoToken', 'shortUrl', 'pic', 'url'];
  return {
    name: name || `群发 ${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())} ${two(now.getHours())}:${two(now.getMinutes())}`,
    template,
    items: items.map(item => ({ id: String(item.id), ...Object.fromEntries(kept.map(field => [field, String(item[field] ?? '')])) })),
    targets: targets.map(target => ({ kind: target.kind, name: target.name })),
    pacing,
    schedule,
  };
}
