// 群发: QQ groups and WeChat chats, a templated message and a queue that
// delivers it one target at a time.
import { call, requestLink } from './bridge.js';
import { h, replace, working, emptyState, nextPaint, progressBar, toast, copyText, time } from './dom.js';
import { parseNameList } from '../logic/literal.js';
import { DEFAULT_TEMPLATE, TEMPLATE_FIELDS, fillTemplate, missingFields, needsLink } from '../logic/items.js';
import { BroadcastQueue, broadcastJobs, groupName } from '../logic/queue.js';
import { beginLog } from './delivery_log.js';
import { readCompletion } from '../logic/completion.js';
import { explainLinkAnswer } from './search.js';

// A QQ delivery takes about five seconds, a WeChat one about three.
const ANSWER_TIMEOUT_MS = 30000;
const FIELD_LABELS = { title: '标题', price: '价格', coupon: '优惠券', commission: '佣金', taoToken: '淘口令', shortUrl: '短链接' };
const STATUS_TEXT = { waiting: ['等待', 'gray'], sending: ['发送中', 'blue'], landed: ['已送达', ''], sent: ['已发送（未确认）', 'blue'], failed: ['失败', 'bad'], skipped: ['未发送', 'gray'] };

let ctx;
const el = {};
export const state = { qq: [], wx: [], checked: new Set(), queue: null, log: [], timer: 0 };

export function mount(root, context) {
  ctx = context;
  el.qq = h('div');
  el.wx = h('div');
  el.basket = h('div');
  el.template = h('textarea', { id: 'template', rows: 6, oninput: renderPreview });
  el.template.value = DEFAULT_TEMPLATE;
  el.preview = h('div', { class: 'preview', id: 'preview' });
  el.previewNote = h('div', { class: 'small muted', style: { marginTop: '6px' } });
  el.run = h('div');
  el.log = h('div', { class: 'log', id: 'send-log' });
  replace(root,
    h('h1', {}, '群发'),
    h('p', { class: 'lead' }, '把待发商品按模板生成消息，逐个发到选中的 QQ 群和微信聊天。发送时请不要操作键盘和鼠标。'),
    h('div', { class: 'targets' },
      h('div', { class: 'card' }, h('h2', {}, 'QQ 群', h('span', { class: 'hint' }, '来自群文件夹里的群快捷方式')), el.qq),
      h('div', { class: 'card' }, h('h2', {}, '微信聊天', h('span', { class: 'hint' }, '已打开的微信聊天窗口')), el.wx)),
    h('div', { class: 'card' }, h('h2', {}, '待发商品', h('span', { class: 'hint' }, '在「选品」或「导入」里加入')), el.basket),
    h('div', { class: 'card' }, h('h2', {}, '消息模板'),
      h('div', { class: 'composer' },
        h('div', {},
          h('div', { class: 'chips' }, TEMPLATE_FIELDS.map(field => h('button', { type: 'button', onclick: () => insertField(field) }, `{${field}} ${FIELD_LABELS[field]}`))),
          el.template),
        h('div', {}, h('div', { class: 'small muted', style: { margin: '6px 0' } }, '预览（第一件待发商品）'), el.preview, el.previewNote))),
    h('div', { class: 'card' }, h('h2', {}, '发送'), el.run, el.log));
  ctx.basket.subscribe(() => { renderBasket(); renderPreview(); renderRun(); });
  loadQQ();
  loadWx();
  renderBasket();
  renderPreview();
  renderRun();
}

export function shown() {
  if (!state.queue?.busy) { loadQQ(); loadWx(); }
}

function insertField(field) {
  const area = el.template;
  const at = area.selectionStart ?? area.value.length;
  area.value = area.value.slice(0, at) + `{${field}}` + area.value.slice(area.selectionEnd ?? at);
  area.focus();
  area.selectionStart = area.selectionEnd = at + field.length + 2;
  renderPreview();
}

export function loadQQ() {
  const list = parseNameList(call('hGetQQGroup'));
  state.qq = list ? list.map(groupName) : null;
  renderTargets(el.qq, 'qq', state.qq, {
    empty: { title: '群文件夹里还没有群', text: '在 QQ 里把群聊「发送到桌面快捷方式」，再把快捷方式放进群文件夹；放进去后列表自动更新。' },
    extra: [h('button', { class: 'btn small', type: 'button', onclick: () => { call('hOpenDir'); toast('已打开群文件夹'); } }, '打开群文件夹'),
      h('button', { class: 'btn small', type: 'button', onclick: loadQQ }, '刷新')],
  });
}

export function loadWx() {
  const list = parseNameList(call('hGetWXGroup'));
  state.wx = list ? list.filter(name => name !== '') : null;
  renderTargets(el.wx, 'wx', state.wx, {
    empty: { title: '没有找到打开的微信聊天窗口', text: '在微信里把要发送的聊天拖出成独立窗口（双击会话），然后点「刷新」。' },
    extra: [h('button', { class: 'btn small', type: 'button', id: 'wx-refresh', onclick: loadWx }, '刷新')],
  });
}

function renderTargets(box, kind, names, { empty, extra }) {
  const tools = h('div', { class: 'row', style: { marginTop: '8px' } }, extra);
  if (names === null) {
    replace(box, h('div', { class: 'problem warn' }, h('b', {}, '程序没有给出列表'), '请重启禾风淘客助手后再试。'), tools);
    return;
  }
  if (!names.length) {
    replace(box, h('div', { class: 'empty', style: { padding: '14px 8px' } }, h('h3', {}, empty.title), h('p', { class: 'small' }, empty.text)), tools);
    return;
  }
  replace(box, h('div', { class: 'checklist', 'data-kind': kind }, names.map(name => {
    const key = `${kind}:${name}`;
    return h('label', {}, h('input', { type: 'checkbox', 'data-target': key, checked: state.checked.has(key), onchange: event => {
      if (event.target.checked) state.checked.add(key); else state.checked.delete(key);
      renderRun();
    } }), h('span', {}, name));
  })), tools);
}

// A change in the group folder: read the list again (it holds only the
// shortcuts, whereas notices come for every entry).
export function groupNotice() {
  if (el.qq) loadQQ();
}

function renderBasket() {
  const items = ctx.basket.items;
  if (!items.length) {
    replace(el.basket, emptyState({ art: 'send', title: '还没有待发商品', text: '到「选品」搜索商品，或到「导入」打开商品表，把商品加入群发。', action: { label: '去选品', run: () => ctx.go('search') } }));
    return;
  }
  replace(el.basket, h('div', { class: 'basket', id: 'basket' }, items.map(item => h('div', { class: 'entry', 'data-id': item.id },
    item.pic ? h('img', { src: item.pic, alt: '' }) : h('img', { alt: '' }),
    h('span', { class: 'name' }, item.title),
    h('span', { class: 'muted' }, `¥${item.price}`),
    item.taoToken || item.shortUrl ? h('span', { class: 'pill' }, '已转链') : h('span', { class: 'pill gray' }, '发送前自动转链'),
    h('button', { class: 'btn small', type: 'button', disabled: state.queue?.busy, onclick: () => ctx.basket.remove(item.id) }, '移除')))));
}

function renderPreview() {
  const item = ctx.basket.items[0];
  const template = el.template.value;
  if (!item) {
    el.preview.textContent = fillTemplate(template, Object.fromEntries(TEMPLATE_FIELDS.map(f => [f, `〔${FIELD_LABELS[f]}〕`])));
    el.previewNote.textContent = '加入商品后显示真实内容。';
    return;
  }
  el.preview.textContent = fillTemplate(template, item);
  const missing = missingFields(template, item).filter(f => f !== 'taoToken' && f !== 'shortUrl');
  const linkNote = needsLink(template, item) ? '淘口令和短链接会在发送前自动生成。' : '';
  el.previewNote.textContent = [missing.length ? `这件商品没有：${missing.map(f => FIELD_LABELS[f]).join('、')}，发送时留空。` : '', linkNote].join(' ');
}

function chosenTargets() {
  const targets = [];
  for (const name of state.qq ?? []) if (state.checked.has(`qq:${name}`)) targets.push({ kind: 'qq', name });
  for (const name of state.wx ?? []) if (state.checked.has(`wx:${name}`)) targets.push({ kind: 'wx', name });
  return targets;
}

function renderRun() {
  const queue = state.queue;
  const targets = chosenTargets();
  const items = ctx.basket.items;
  if (queue?.busy || queue?.state === 'paused') {
    const p = queue.progress;
    const bar = progressBar();
    bar.set(p.finished / p.total);
    const current = queue.current;
    replace(el.run,
      h('div', { class: 'row' },
        h('b', { id: 'send-progress' }, `${p.finished} / ${p.total}`),
        h('span', { class: 'muted' }, queue.state === 'paused' ? '已暂停' : queue.state === 'pausing' ? '这条发完后暂停…' : queue.state === 'stopping' ? '这条发完后停止…'
          : current ? `正在发送到「${current.target}」…` : ''),
        h('span', { style: { flex: '1' } }),
        queue.state === 'paused' ? h('button', { class: 'btn primary', type: 'button', onclick: () => queue.resume() }, '继续')
          : h('button', { class: 'btn', type: 'button', onclick: () => queue.pause(), disabled: queue.state !== 'running' }, '暂停'),
        h('button', { class: 'btn danger', type: 'button', id: 'send-stop', onclick: () => queue.stop(), disabled: queue.state === 'stopping' }, '停止')),
      bar);
    return;
  }
  const problems = [];
  if (!items.length) problems.push('先加入待发商品');
  if (!targets.length) problems.push('先勾选 QQ 群或微信聊天');
  const summary = queue && ['done', 'stopped'].includes(queue.state) ? finishedSummary(queue) : null;
  replace(el.run,
    summary,
    h('div', { class: 'row' },
      h('button', { class: 'btn primary', type: 'button', id: 'send-start', disabled: problems.length > 0, onclick: start }, '开始群发'),
      h('span', { class: 'muted' }, problems.length ? problems.join('，') + '。' : `${items.length} 件商品 × ${targets.length} 个目标，共 ${items.length * targets.length} 条消息，约需 ${Math.ceil(items.length * targets.length * 5 / 60)} 分钟。`)));
}

function finishedSummary(queue) {
  const p = queue.progress;
  const parts = [`已送达 ${p.landed}`, p.sent ? `已发送未确认 ${p.sent}` : '', p.failed ? `失败 ${p.failed}` : '', p.skipped ? `未发送 ${p.skipped}` : ''].filter(Boolean);
  return h('div', { class: p.failed ? 'problem warn' : 'problem ok', id: 'send-summary', 'data-state': queue.state },
    h('b', {}, queue.state === 'stopped' ? '群发已停止' : '群发完成'), parts.join('，') + '。',
    p.failed ? h('div', {}, '失败的原因和下一步见下方记录。') : null);
}

function logLine(text, status, detail = '') {
  const [label, tone] = STATUS_TEXT[status] ?? [status, 'gray'];
  el.log.prepend(h('div', { class: 'line', 'data-status': status },
    h('time', {}, time()), h('span', { class: `pill ${tone}` }, label), h('span', {}, text), detail ? h('span', { class: 'muted' }, detail) : null));
}

// Items that the template needs links for get them first.
async function withLinks(items, template) {
  const ready = [];
  const bar = progressBar();
  const label = h('span', {}, '正在生成推广链接…');
  replace(el.run, h('div', {}, label, bar));
  for (const [i, item] of items.entries()) {
    if (!needsLink(template, item)) { ready.push(item); continue; }
    label.textContent = `正在为「${item.title}」生成推广链接（${i + 1} / ${items.length}）…`;
    bar.set(i / items.length);
    const answer = explainLinkAnswer(await requestLink(item.id));
    if (answer.ok) {
      ctx.basket.update(item.id, { taoToken: answer.link.taoToken, shortUrl: answer.link.shortUrl });
      ready.push({ ...item, taoToken: answer.link.taoToken, shortUrl: answer.link.shortUrl });
    } else {
      logLine(`「${item.title}」没有转链，不发送`, 'failed', `${answer.title}。${answer.next}`);
    }
  }
  return ready;
}

export async function start() {
  if (state.queue?.busy) return state.queue;
  const template = el.template.value;
  const targets = chosenTargets();
  const items = await withLinks(ctx.basket.items, template);
  if (!items.length) {
    renderRun();
    toast('没有可发送的商品', 'bad');
    return null;
  }
  const jobs = broadcastJobs(items, targets, item => fillTemplate(template, item));
  state.record = beginLog(items, targets, template);
  state.queue = new BroadcastQueue(jobs, { deliver, onChange });
  logLine(`开始群发：${items.length} 件商品，${targets.length} 个目标`, 'waiting');
  state.queue.start();
  return state.queue;
}

function deliver(job) {
  if (!copyText(job.text)) throw new Error('没能把消息放到剪贴板');
  return call(job.kind === 'qq' ? 'hSendQQMsg' : 'hSendWxMsg', job.target) === 1;
}

function onChange(kind, subject) {
  if (kind === 'entry') {
    const entry = subject;
    clearTimeout(state.timer);
    if (entry.status === 'sending') {
      state.record?.started(entry);
      state.timer = setTimeout(() => state.queue?.timeout(), ANSWER_TIMEOUT_MS);
    } else {
      state.record?.finished(entry);
    }
    if (entry.status !== 'sending') logLine(`${entry.kind === 'qq' ? 'QQ群' : '微信'}「${entry.target}」· ${entry.item.title}`, entry.status, entry.title ? `${entry.title}。${entry.next}` : '');
  }
  if (kind === 'state' && ['done', 'stopped'].includes(subject.state)) state.record?.end(subject.state);
  renderRun();
  renderBasket();
}

// qqcomplate() / wxcomplate(), with or without an outcome.
export function completed(kind, args) {
  state.queue?.complete(kind, readCompletion(...args));
}
