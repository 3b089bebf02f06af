// The delivery history: the store's query for a day, outcome words, and the
// CSV export. No DOM here: tested under Node.
import { dateTimeText } from './time.js';

export const OUTCOMES = [
  { value: 'sent', label: '已发送' },
  { value: 'failed', label: '失败' },
  { value: 'skipped', label: '已跳过' },
  { value: 'started', label: '未确认' },
];

const REASONS = {
  'no-window': '没找到聊天窗口',
  'not-focused': '聊天窗口没能切到前台',
  'no-shortcut': '没找到群快捷方式',
  covered: '输入框被其他窗口挡住',
  duplicate: '重复保护：不久前已发过同一商品',
};

export function outcomeLabel(outcome) {
  return OUTCOMES.find(o => o.value === outcome)?.label ?? String(outcome ?? '');
}

export function reasonLabel(reason) {
  return REASONS[reason] ?? String(reason ?? '');
}

// "2026-12-13" → the local day as Unix seconds [from, until); a day across
// a clock change is as long as the calendar says.
export function dayRange(dateText) {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(dateText ?? ''));
  if (!match) return null;
  const [year, month, day] = match.slice(1).map(Number);
  const start = new Date(year, month - 1, day);
  if (start.getFullYear() !== year || start.getMonth() !== month - 1 || start.getDate() !== day) return null;
  const end = new Date(year, month - 1, day + 1);
  return { from: Math.floor(start.getTime() / 1000), until: Math.floor(end.getTime() / 1000) };
}

// The filter the user set, as the store's history argument.
export function historyQuery({ day = '', target = '', outcome = '', campaign = '', limit = 5000 } = {}) {
  const query = { limit };
  const range = dayRange(day);
  if (range) Object.assign(query, range);
  if (target) query.target = target;
  if (outcome) query.outcome = outcome;
  if (campaign !== '' && campaign !== null && Number.isInteger(Number(campaign))) query.campaign = Number(campaign);
  return query;
}

// Unix seconds as "2026-12-13 09:05:07".
export function localTimeText(seconds) {
  return dateTimeText(seconds * 1000);
}

// One CSV field: quoted when it holds a separator, a quote or a line break.
// A field that a spreadsheet would run as a formula (a group named
// "=HYPERLINK(...)") starts with an apostrophe, so it stays text.
export function csvField(value) {
  let text = String(value ?? '');
  if (/^[=+\-@\t\r]/.test(text)) text = `'${text}`;
  return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

// The title of each item a campaign sent, by campaign and item id, from the
// store's campaigns (each keeps its items' template fields).
export function itemTitles(campaigns) {
  const titles = new Map();
  for (const campaign of Array.isArray(campaigns) ? campaigns : [])
    for (const item of Array.isArray(campaign?.items) ? campaign.items : [])
      if (item?.title) titles.set(`${campaign.id}:${item.id}`, String(item.title));
  return titles;
}

// What a row shows for its item: the title, or the id when the campaign is
// gone (deleted plans keep their log).
export function itemText(row, titles) {
  return titles.get(`${row.campaign}:${row.item}`) ?? `商品 ${row.item}`;
}

// The campaigns' names as the history shows them: a name that two
// campaigns share (both started the same minute) gets its number.
export function campaignLabels(counts) {
  const seen = new Map();
  for (const c of counts) seen.set(c.name, (seen.get(c.name) ?? 0) + 1);
  return Object.fromEntries(counts.map(c => [c.campaign, seen.get(c.name) > 1 ? `${c.name}（#${c.campaign}）` : c.name]));
}

const HEADER = ['时间', '群发任务', '类型', '群或聊天', '商品ID', '商品', '结果', '原因', '消息摘要'];

// UTF-8 with a byte-order mark and CRLF lines, so spreadsheet programs open
// the Chinese text correctly.
export function historyCsv(rows, campaignNames = {}, titles = new Map()) {
  const lines = [HEADER.map(csvField).join(',')];
  for (const row of rows)
    lines.push([
      localTimeText(row.at),
      campaignNames[row.campaign] ?? row.campaign,
      row.kind === 'wx' ? '微信' : 'QQ',
      row.target,
      row.item,
      titles.get(`${row.campaign}:${row.item}`) ?? '',
      outcomeLabel(row.outcome),
      reasonLabel(row.reason),
      row.digest,
    ].map(csvField).join(','));
  return '\uFEFF' + lines.join('\r\n') + '\r\n';
}

// The distinct targets of the rows, for the filter's list.
export function targetsOf(rows) {
  return [...new Set(rows.map(row => row.target))].sort((a, b) => a.localeCompare(b, 'zh-CN'));
}
