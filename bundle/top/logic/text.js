// Small text helpers for what the platform sends.

const ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: ' ', '#39': "'" };

// Search titles come with the matched words wrapped in markup such as
// <span class=H>茶</span>; the user sees the plain title.
export function stripHighlight(title) {
  return String(title ?? '')
    .replace(/<[^>]*>/g, '')
    .replace(/&(#\d+|#x[0-9a-f]+|[a-z]+);/gi, (whole, name) => {
      const lower = name.toLowerCase();
      if (lower in ENTITIES) return ENTITIES[lower];
      if (lower.startsWith('#x')) return String.fromCodePoint(parseInt(lower.slice(2), 16));
      if (lower.startsWith('#')) return String.fromCodePoint(parseInt(lower.slice(1), 10));
      return whole;
    })
    .trim();
}

// A money amount as the user reads it: two decimals, "" when not a number.
export function money(value) {
  if (value === null || value === undefined || value === '') return '';
  const number = Number(String(value).replace(/[¥￥,\s]/g, ''));
  return Number.isFinite(number) ? number.toFixed(2) : '';
}

// A rate in percent: 20.5 → "20.50%"; text that already ends in % stays.
export function percent(value) {
  if (value === null || value === undefined || value === '') return '';
  const text = String(value).trim();
  const number = Number(text.replace(/%$/, ''));
  return Number.isFinite(number) ? number.toFixed(2) + '%' : '';
}

// 15032 → "1.5万"; counts below ten thousand stay whole.
export function count(value) {
  const number = Number(value);
  if (!Number.isFinite(number)) return '';
  if (Math.abs(number) >= 10000) return (number / 10000).toFixed(1).replace(/\.0$/, '') + '万';
  return String(Math.round(number));
}
