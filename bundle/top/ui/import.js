// 导入: a workbook exported by the platform, its products, and a selection
// for the broadcast.
import { call } from './bridge.js';
import { h, replace, working, emptyState, nextPaint, progressBar, toast } from './dom.js';
import { parseLiteral, LiteralError } from '../logic/literal.js';
import { fromRecord } from '../logic/items.js';

// Above this many rows the products are read one by one, with progress.
export const ROW_BY_ROW_ABOVE = 5000;
const SHOWN_ROWS = 500;

let ctx;
const el = {};
const state = { products: [], selected: new Set(), rows: 0 };

export function mount(root, context) {
  ctx = context;
  el.body = h('div');
  replace(root,
    h('h1', {}, '导入'),
    h('p', { class: 'lead' }, '打开从淘宝联盟导出的商品表（Excel），挑选商品加入群发。普通表和高佣活动表都能识别。'),
    h('div', { class: 'card' }, h('div', { class: 'row' },
      h('button', { class: 'btn primary', type: 'button', id: 'open-workbook', onclick: open }, '打开商品表…'),
      el.summary = h('span', { class: 'muted' }, '支持 .xls 和 .xlsx'))),
    el.body);
  render();
}

export async function open() {
  replace(el.body, h('div', { class: 'card' }, working('请在对话框中选择商品表…')));
  await nextPaint();
  const rows = call('hOpenExcel');
  if (rows === undefined) return fail('程序没有响应', '请从禾风淘客助手里打开本页；如果已经是，请重启程序。');
  if (rows < 0) {
    render();
    toast(state.products.length ? '没有打开新的表，仍显示上一次的商品' : '已取消');
    return { ok: false, cancelled: true };
  }
  state.rows = rows;
  el.summary.dataset.opened = '1';
  if (rows === 0) {
    el.summary.textContent = '这张表只有表头，没有商品行';
    state.products = [];
    state.selected.clear();
    render();
    return { ok: true, count: 0 };
  }
  const products = rows > ROW_BY_ROW_ABOVE ? await readRowByRow(rows) : readAll();
  if (!products) return { ok: false };
  state.products = products;
  state.selected = new Set(products.map(p => p.id).filter(Boolean));
  render();
  return { ok: true, count: products.length };
}

function readAll() {
  try {
    const list = parseLiteral(call('hReadAll') ?? '');
    if (!Array.isArray(list)) throw new LiteralError('not a list');
    return list.map(fromRecord);
  } catch (error) {
    if (!(error instanceof LiteralError)) throw error;
    fail('商品表的内容读不出来', '请确认这是淘宝联盟导出的商品表，重新导出后再试。');
    return null;
  }
}

async function readRowByRow(rows) {
  const bar = progressBar();
  const label = h('span', {}, `正在读取 0 / ${rows} 行…`);
  replace(el.body, h('div', { class: 'card' }, label, bar));
  const products = [];
  let unreadable = 0;
  for (let i = 0; i < rows; i++) {
    try {
      products.push(fromRecord(parseLiteral(call('hReadRow', String(i)) ?? '')));
    } catch (error) {
      if (!(error instanceof LiteralError)) throw error;
      unreadable++;
    }
    if (i % 250 === 249) {
      bar.set((i + 1) / rows);
      label.textContent = `正在读取 ${i + 1} / ${rows} 行…`;
      await nextPaint();
    }
  }
  if (unreadable) toast(`${unreadable} 行读不出来，已跳过`, 'bad');
  return products;
}

function fail(title, next) {
  replace(el.body, h('div', { class: 'problem' }, h('b', {}, title), next));
  return { ok: false };
}

function render() {
  if (!state.products.length) {
    replace(el.body, emptyState({
      art: 'sheet',
      title: state.rows === 0 && el.summary.dataset.opened ? '这张表里没有商品' : '还没有打开商品表',
      text: state.rows === 0 && el.summary.dataset.opened ? '请确认打开的是导出的商品表，商品从第 2 行开始。' : '在淘宝联盟「我要推广」里导出商品 Excel，然后点「打开商品表…」。',
      action: { label: '打开商品表…', run: open },
    }));
    return;
  }
  const high = state.products.some(p => p.highCommission);
  el.summary.textContent = `共 ${state.products.length} 件商品${high ? ' · 高佣活动表' : ''}`;
  const shown = state.products.slice(0, SHOWN_ROWS);
  const box = id => h('input', { type: 'checkbox', checked: state.selected.has(id), onchange: event => {
    if (event.target.checked) state.selected.add(id); else state.selected.delete(id);
    count.textContent = `已选 ${state.selected.size} 件`;
  } });
  const count = h('span', { class: 'muted', id: 'import-selected' }, `已选 ${state.selected.size} 件`);
  replace(el.body,
    h('div', { class: 'card' },
      h('div', { class: 'row', style: { marginBottom: '10px' } },
        count,
        h('button', { class: 'btn small', type: 'button', onclick: () => { state.selected = new Set(state.products.map(p => p.id)); render(); } }, '全选'),
        h('button', { class: 'btn small', type: 'button', onclick: () => { state.selected.clear(); render(); } }, '全不选'),
        h('span', { class: 'grow', style: { flex: '1' } }),
        h('button', { class: 'btn primary', type: 'button', id: 'import-queue', onclick: queueSelected }, '加入群发')),
      h('div', { class: 'table-wrap' }, h('table', { id: 'import-table' },
        h('thead', {}, h('tr', {}, ['', '商品', '价格', '佣金比率', '佣金', '优惠券', '淘口令'].map(t => h('th', {}, t)))),
        h('tbody', {}, shown.map(p => h('tr', {},
          h('td', {}, box(p.id)),
          h('td', { class: 'wrap' }, p.title),
          h('td', {}, p.price), h('td', {}, p.rate), h('td', {}, p.commission),
          h('td', {}, p.coupon || '—'), h('td', { class: 'mono' }, p.taoToken || '—')))))),
      state.products.length > SHOWN_ROWS ? h('p', { class: 'muted small' }, `表中显示前 ${SHOWN_ROWS} 行；勾选和加入群发对全部 ${state.products.length} 件有效。`) : null));
}

export function queueSelected() {
  let added = 0;
  for (const product of state.products)
    if (state.selected.has(product.id) && ctx.basket.add({ ...product })) added++;
  toast(added ? `已把 ${added} 件商品加入群发` : '所选商品都已在群发列表里');
  return added;
}
