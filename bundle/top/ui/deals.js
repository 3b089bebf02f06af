// 转链: a pasted deal message (or several, separated by blank lines) with
// every Taobao link made the user's own, shown beside the original, then
// copied or handed to 群发. Pasted text only ever goes in as text nodes.
import { call, requestLink } from './bridge.js';
import { h, replace, problemBox, progressBar, nextPaint, toast, copyText } from './dom.js';
import { dealsAvailable, extraDealHosts, resolveShortLinks, cancelShortLinks } from './deal_links.js';
import { DealConversion, dealEarnings } from '../logic/deal_convert.js';
import { splitDeals, dealTextProblem, UNREADABLE_TOKEN_HINT } from '../logic/deals.js';
import { explainLinkAnswer } from '../logic/links.js';
import { readSearch } from '../logic/items.js';
import { dateTimeText } from '../logic/time.js';
import { storeAvailable, storeCall } from './store.js';

const STATUS = {
  converted: ['已转链', ''],
  token: ['无法识别的淘口令', 'bad'],
  failed: ['未转换', 'bad'],
  pending: ['未完成', 'warn'],
  dropped: ['已删掉', 'gray'],
};
const REPLACE_LABELS = [['short', '短链接'], ['token', '淘口令'], ['both', '两者都要']];

let ctx;
const el = {};
// One per converted message: its result, the conversion it came from, and
// what the user chose for it.
let shownDeals = [];
let running = null;

export function mount(root, context) {
  ctx = context;
  el.input = h('textarea', { id: 'deal-input', rows: 10, placeholder: '粘贴线报：一条或多条，多条之间空一行' });
  el.replaceWith = h('select', { id: 'deal-replace', class: 'input', onchange: renderDeals },
    REPLACE_LABELS.map(([value, label]) => h('option', { value }, label)));
  el.convert = h('button', { class: 'btn primary', type: 'button', id: 'deal-convert', onclick: () => convert() }, '开始转链');
  el.cancel = h('button', { class: 'btn', type: 'button', id: 'deal-cancel', hidden: true, onclick: () => running?.cancel() }, '取消');
  el.status = h('div', { id: 'deal-status', class: 'small muted' });
  el.bar = progressBar();
  el.bar.hidden = true;
  el.results = h('div', { id: 'deal-results' });
  replace(root,
    h('h1', {}, '转链'),
    h('p', { class: 'lead' }, '把供货群的线报粘贴进来，里面的淘宝、天猫链接和淘口令都换成您自己推广位的，其余文字原样保留。'),
    h('div', { class: 'card' },
      el.input,
      h('div', { class: 'row', style: { marginTop: '8px' } },
        h('button', { class: 'btn', type: 'button', id: 'deal-paste', onclick: () => readClipboard() }, '从剪贴板读取'),
        h('span', { class: 'muted' }, '换成'), el.replaceWith,
        h('span', { class: 'grow' }),
        el.cancel, el.convert),
      el.bar, el.status),
    el.results,
    historyCard());
  renderHistory();
}

function historyCard() {
  el.search = h('input', { class: 'input', id: 'deal-search', placeholder: '搜索转过的线报', oninput: () => renderHistory() });
  el.history = h('div', { id: 'deal-history' });
  return h('div', { class: 'card' }, h('h2', {}, '转链记录', h('span', { class: 'hint' }, '最近 500 条')),
    h('div', { class: 'row', style: { marginBottom: '8px' } }, el.search), el.history);
}

function renderHistory() {
  if (!storeAvailable())
    return replace(el.history, h('span', { class: 'muted' }, '本地记录不可用（不在程序中运行），转过的线报不会保存。'));
  const list = storeCall('deals', { query: el.search.value.trim().slice(0, 200), limit: 50 });
  if (!Array.isArray(list))
    return replace(el.history, problemBox({ title: '转链记录读不出来', next: list.error ?? '' }));
  if (!list.length)
    return replace(el.history, h('span', { class: 'muted' }, el.search.value.trim() ? '没有找到相符的线报。' : '转过的线报会记在这里，可以再次转换或直接加入群发。'));
  replace(el.history, list.map(entry => h('div', { class: 'deal-item', 'data-history': entry.id },
    h('span', { class: 'muted small' }, dateTimeText(new Date(entry.at * 1000))),
    h('span', { class: 'grow', title: entry.converted }, entry.original.split('\n').find(line => line.trim())?.slice(0, 60) ?? ''),
    h('span', { class: 'small' }, `${entry.items} 件 · 佣金 ¥${entry.commission}`),
    h('button', { class: 'btn small', type: 'button', onclick: () => { el.input.value = entry.original; convert(); } }, '再次转换'),
    h('button', { class: 'btn small', type: 'button', onclick: () => toast(copyText(entry.converted) ? '已复制' : '复制失败') }, '复制'),
    h('button', { class: 'btn small primary', type: 'button', 'data-act': 'requeue',
      onclick: () => queueMessage({ title: firstLine(entry.converted), commission: entry.commission, message: entry.converted }) }, '加入群发'))));
}

// A message is kept once the user copies it or hands it to 群发: only text
// cleared to go out is ever offered again from the history.
const remembered = new Set();
function remember(deal, out) {
  if (!storeAvailable() || out.heldBack || remembered.has(out.text)) return;
  remembered.add(out.text);
  const answer = storeCall('addDeal', {
    original: deal.result.text, converted: out.text,
    items: new Set(deal.result.findings.filter(f => f.id && !deal.drop.has(f.id)).map(f => f.id)).size,
    commission: dealEarnings(deal.result.findings, deal.conversion.items, deal.drop).total.toFixed(2),
  });
  if (answer.error) toast(`转链记录没有保存：${answer.error}`, 'bad');
  renderHistory();
}

function firstLine(text) {
  return text.split('\n').find(line => line.trim())?.trim().slice(0, 40) || '线报';
}

export function shown() { el.input?.focus(); }

async function readClipboard() {
  if (!navigator.clipboard?.readText) {
    toast('这里不能直接读取剪贴板：请点一下输入框，按 Ctrl+V 粘贴', 'bad');
    el.input.focus();
    return;
  }
  try {
    el.input.value = await navigator.clipboard.readText();
  } catch {
    toast('没能读取剪贴板：请点一下输入框，按 Ctrl+V 粘贴', 'bad');
    el.input.focus();
  }
}

async function itemInfo(id) {
  // The platform's search finds an item by its address.
  const answer = readSearch(call('hSearch', `https://item.taobao.com/item.htm?id=${id}`));
  return answer.ok ? answer.items.find(item => item.id === id) ?? null : null;
}

// Converts what the box holds; answers the messages shown.
export async function convert(text) {
  if (text !== undefined) el.input.value = text;
  if (running) return shownDeals;
  const problem = dealTextProblem(el.input.value);
  if (problem) {
    replace(el.results, problemBox({ title: problem, next: '' }, {}, 'warn'));
    return [];
  }
  const messages = splitDeals(el.input.value);
  running = new DealConversion({
    resolveShorts: resolveShortLinks,
    requestLink: async id => explainLinkAnswer(await requestLink(id)),
    itemInfo,
    cancelResolve: cancelShortLinks,
  });
  setRunning(true);
  replace(el.results);
  el.status.textContent = '正在准备…';
  await nextPaint();
  const conversion = running;
  const results = await conversion.run(messages, {
    extraHosts: dealsAvailable() ? extraDealHosts() : [],
    onProgress: p => {
      const what = p.phase === 'resolve' ? '解析短链接' : '转链';
      const of = p.of > 1 ? `第 ${p.message}/${p.of} 条线报 · ` : '';
      el.status.textContent = `${of}${what} ${p.done}/${p.total}`;
      el.bar.set(p.total ? p.done / p.total : 1);
    },
  });
  setRunning(false);
  const cancelled = results.some(r => r.cancelled) || results.length < messages.length;
  el.status.textContent = cancelled ? `已取消：转换了 ${results.length} 条线报中的一部分，未完成的链接不会发出` : `完成：${results.length} 条线报`;
  if (conversion.stopped) el.status.textContent = `已停止：${conversion.stopped.title}`;
  shownDeals = results.map((result, index) => ({ index, result, conversion, drop: new Set(), dropTokens: false, confirmed: false }));
  renderDeals();
  if (conversion.stopped) {
    const toAccount = { label: '去「账号」页', run: () => ctx.go('account') };
    el.results.prepend(problemBox(conversion.stopped, { account: toAccount, login: toAccount, check: toAccount }));
  }
  return shownDeals;
}

function setRunning(on) {
  if (!on) running = null;
  el.convert.disabled = on;
  el.cancel.hidden = !on;
  el.bar.hidden = !on;
  el.bar.set(0);
}

function outcomeOf(deal) {
  return deal.conversion.rewrite(deal.result, {
    replaceWith: el.replaceWith.value, drop: deal.drop, dropTokens: deal.dropTokens, confirmed: deal.confirmed,
  });
}

function renderDeals() {
  replace(el.results, shownDeals.map(dealCard));
}

// The text with each change marked; `side` picks the original or the new text.
function marked(text, changes, side) {
  const nodes = [];
  let at = 0;
  for (const change of changes) {
    nodes.push(text.slice(at, change.start));
    const shown = side === 'from' ? change.from : change.to;
    nodes.push(h('mark', { class: `deal-mark ${change.status}`, title: STATUS[change.status][0] }, shown || '（删掉）'));
    at = change.end;
  }
  nodes.push(text.slice(at));
  return nodes;
}

function dealCard(deal) {
  const out = outcomeOf(deal);
  const items = deal.conversion.items;
  const earnings = dealEarnings(deal.result.findings, items, deal.drop);
  const rerender = () => renderDeals();
  return h('div', { class: 'card deal', 'data-deal': deal.index },
    h('h2', {}, shownDeals.length > 1 ? `线报 ${deal.index + 1}` : '转换结果',
      h('span', { class: 'hint' }, `预计佣金 ¥${earnings.total.toFixed(2)}${earnings.unknown ? `（另有 ${earnings.unknown} 件未查到佣金）` : ''}`)),
    h('div', { class: 'deal-sides' },
      h('div', {}, h('div', { class: 'small muted' }, '原文'), h('pre', { class: 'deal-text' }, marked(deal.result.text, out.changes, 'from'))),
      h('div', {}, h('div', { class: 'small muted' }, '转换后'), h('pre', { class: 'deal-text', 'data-converted': '' }, marked(out.text, shiftedChanges(out.changes), 'to')))),
    h('div', { class: 'deal-items' }, out.changes.map(change => itemRow(deal, change, items, rerender))),
    out.tokensLeft && !deal.dropTokens ? h('label', { class: 'row small' },
      h('input', { type: 'checkbox', checked: deal.confirmed, onchange: e => { deal.confirmed = e.target.checked; rerender(); } }),
      '我知道口令没有换掉，仍然发送') : null,
    out.heldBack ? h('div', { class: 'problem warn', 'data-held': '' }, h('b', {}, '这条线报暂不能发出'),
      h('span', {}, '还有别人的链接或口令没换掉：删掉未转换的商品和口令，或等转换完成。')) : null,
    h('div', { class: 'row', style: { marginTop: '8px' } },
      h('button', { class: 'btn small', type: 'button', 'data-act': 'copy', disabled: out.heldBack,
        onclick: () => { toast(copyText(out.text) ? '已复制' : '复制失败'); remember(deal, out); } }, '复制'),
      h('button', { class: 'btn small primary', type: 'button', 'data-act': 'queue', disabled: out.heldBack,
        onclick: () => { addToBroadcast(deal, out); remember(deal, out); } }, '加入群发')));
}

// Where each change sits in the rewritten text.
function shiftedChanges(changes) {
  let shift = 0;
  return changes.map(change => {
    const moved = { ...change, start: change.start + shift, end: change.start + shift + change.to.length };
    shift += change.to.length - (change.end - change.start);
    return moved;
  });
}

function itemRow(deal, change, items, rerender) {
  const [label, tone] = STATUS[change.status];
  const info = change.id ? items.get(change.id) : null;
  const facts = info ? `${info.title} · ¥${info.price}${info.coupon ? ` · ${info.coupon}` : ''} · 佣金 ¥${info.commission}` : '';
  const toggle = change.kind === 'token'
    ? h('button', { class: 'btn small', type: 'button', onclick: () => { deal.dropTokens = !deal.dropTokens; rerender(); } }, deal.dropTokens ? '保留口令' : '删掉口令')
    : change.id && (change.status === 'failed' || change.status === 'dropped')
      ? h('button', { class: 'btn small', type: 'button', 'data-act': 'drop', onclick: () => { if (deal.drop.has(change.id)) deal.drop.delete(change.id); else deal.drop.add(change.id); rerender(); } }, deal.drop.has(change.id) ? '恢复' : '不发这件')
      : null;
  return h('div', { class: 'deal-item', 'data-status': change.status },
    h('span', { class: `pill ${tone}` }, label),
    h('span', { class: 'mono small' }, change.from),
    h('span', { class: 'small' }, facts),
    change.note ? h('span', { class: 'small muted' }, noteOf(deal, change)) : null,
    toggle);
}

// What went wrong with a link, and what the user can do about it.
function noteOf(deal, change) {
  if (change.kind === 'token') return `${change.note}：${UNREADABLE_TOKEN_HINT}`;
  const next = change.status === 'failed' && change.id ? deal.conversion.conversions.get(change.id)?.next : '';
  return next ? `${change.note}。${next}` : change.note;
}

function addToBroadcast(deal, out) {
  const ids = deal.result.findings.map(f => f.id).filter(id => id && !deal.drop.has(id));
  const first = ids.map(id => deal.conversion.items.get(id)).find(Boolean);
  const answer = ids.map(id => deal.conversion.conversions.get(id)).find(c => c?.ok);
  queueMessage({
    title: firstLine(out.text) || first?.title,
    pic: first?.pic ?? '',
    price: first?.price ?? '',
    coupon: first?.coupon ?? '',
    commission: dealEarnings(deal.result.findings, deal.conversion.items, deal.drop).total.toFixed(2),
    taoToken: answer?.taoToken ?? '',
    shortUrl: answer?.shortUrl ?? '',
    message: out.text,
  });
}

function queueMessage(fields) {
  const item = { pic: '', price: '', coupon: '', taoToken: '', shortUrl: '', ...fields, id: `deal-${digest(fields.message)}` };
  if (!ctx.basket.add(item)) return toast('这条线报已经在群发里了');
  toast('已加入群发，可到「群发」页选择群并发送');
}

// A short stable name for a message, so the same text is not queued twice.
function digest(text) {
  let hash = 5381;
  for (let i = 0; i < text.length; i += 1) hash = ((hash * 33) ^ text.charCodeAt(i)) >>> 0;
  return hash.toString(36);
}
