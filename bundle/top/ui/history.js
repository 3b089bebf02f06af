// 记录: what was sent where and whether it landed, from the program's local
// store: filters by day, group and outcome, counts per campaign, CSV export.
import { h, replace, emptyState, nextPaint } from './dom.js';
import { storeAvailable, storeCall } from './store.js';
import { OUTCOMES, campaignLabels, historyCsv, historyQuery, itemText, itemTitles, localTimeText, outcomeLabel, reasonLabel, targetsOf } from '../logic/history.js';

const el = {};
const state = { rows: [], counts: [], titles: new Map(), filter: { day: '', target: '', outcome: '', campaign: '' } };

export function mount(root) {
  el.day = h('input', { type: 'date', id: 'history-day', onchange: () => setFilter('day', el.day.value) });
  el.target = h('select', { id: 'history-target', onchange: () => setFilter('target', el.target.value) });
  el.outcome = h('select', { id: 'history-outcome', onchange: () => setFilter('outcome', el.outcome.value) },
    h('option', { value: '' }, '全部结果'), OUTCOMES.map(o => h('option', { value: o.value }, o.label)));
  el.exportButton = h('button', { class: 'btn', type: 'button', id: 'history-export', onclick: exportCsv }, '导出 CSV');
  el.counts = h('div', { id: 'history-counts' });
  el.table = h('div', { id: 'history-table' });
  replace(root,
    h('h1', {}, '记录'),
    h('p', { class: 'lead' }, '每次群发发到了哪里、是否送达，都记在本机。可以按日期、群和结果筛选，并导出为表格。'),
    h('div', { class: 'row', style: { gap: '8px', marginBottom: '14px', flexWrap: 'wrap' } },
      el.day, el.target, el.outcome,
      h('button', { class: 'btn small', type: 'button', onclick: clearFilter }, '清除筛选'),
      h('span', { class: 'grow' }), el.exportButton),
    el.counts, el.table);
}

export function shown() { load(); }

function setFilter(key, value) {
  state.filter[key] = value;
  load();
}

function clearFilter() {
  state.filter = { day: '', target: '', outcome: '', campaign: '' };
  el.day.value = '';
  load();
}

export async function load() {
  if (!storeAvailable()) {
    replace(el.table, emptyState({ art: 'sheet', title: '本地记录不可用', text: '请在禾风淘客助手程序中打开工作台。' }));
    return state;
  }
  await nextPaint();
  const counts = storeCall('counts');
  const rows = storeCall('history', historyQuery(state.filter));
  state.counts = Array.isArray(counts) ? counts : [];
  state.rows = Array.isArray(rows) ? rows : [];
  state.titles = itemTitles(storeCall('campaigns'));
  renderTargets();
  renderCounts();
  renderRows(rows.error);
  return state;
}

function renderTargets() {
  const known = new Set(targetsOf(state.rows));
  if (state.filter.target) known.add(state.filter.target);
  replace(el.target, h('option', { value: '' }, '全部群和聊天'),
    [...known].map(name => h('option', { value: name, selected: name === state.filter.target }, name)));
}

function renderCounts() {
  if (!state.counts.length) return replace(el.counts);
  const names = campaignLabels(state.counts);
  replace(el.counts, h('div', { class: 'table-wrap', style: { marginBottom: '14px' } }, h('table', {},
    h('thead', {}, h('tr', {}, ['群发任务', '已发送', '失败', '已跳过', '未确认'].map(t => h('th', {}, t)))),
    h('tbody', {}, state.counts.map(c => h('tr', {},
      h('td', {}, names[c.campaign]), h('td', {}, c.sent), h('td', {}, c.failed), h('td', {}, c.skipped), h('td', {}, c.started)))))));
}

function renderRows(error) {
  el.exportButton.disabled = state.rows.length === 0;
  if (error) return replace(el.table, h('div', { class: 'problem', role: 'alert' }, h('b', {}, '读取记录失败'), h('span', {}, String(error))));
  if (!state.rows.length)
    return replace(el.table, emptyState({ art: 'send', title: '还没有记录', text: '在「群发」里发出消息后，每一次发送都会记在这里。' }));
  replace(el.table, h('div', { class: 'table-wrap' }, h('table', { id: 'history-rows' },
    h('thead', {}, h('tr', {}, ['时间', '群或聊天', '商品', '结果', '原因'].map(t => h('th', {}, t)))),
    h('tbody', {}, state.rows.map(row => h('tr', { 'data-outcome': row.outcome },
      h('td', {}, localTimeText(row.at)),
      h('td', {}, `${row.kind === 'wx' ? '微信' : 'QQ'} · ${row.target}`),
      h('td', { title: `商品ID ${row.item}` }, itemText(row, state.titles)),
      h('td', {}, outcomeLabel(row.outcome)),
      h('td', {}, reasonLabel(row.reason))))))));
}

function exportCsv() {
  const blob = new Blob([historyCsv(state.rows, campaignLabels(state.counts), state.titles)], { type: 'text/csv;charset=utf-8' });
  const link = h('a', { href: URL.createObjectURL(blob), download: `群发记录-${state.filter.day || '全部'}.csv` });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}
