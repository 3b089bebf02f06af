// 群发: QQ groups and WeChat chats, a templated message and a queue that
// delivers it one target at a time.
import { call, requestLink } from './bridge.js';
import { h, replace, emptyState, progressBar, toast, copyText, time } from './dom.js';
import { parseNameList } from '../logic/literal.js';
import { DEFAULT_TEMPLATE, TEMPLATE_FIELDS, fillTemplate, missingFields, needsLink } from '../logic/items.js';
import { BroadcastQueue, broadcastJobs, groupName } from '../logic/queue.js';
import { openLog, saveCampaign, estimateFor } from './delivery_log.js';
import { storeAvailable, storeCall } from './store.js';
import * as plans from './plans.js';
import { clockText, earlierStatus, describePacing } from '../logic/plans.js';
import { readCompletion } from '../logic/completion.js';
import { explainLinkAnswer } from './search.js';

// A QQ delivery takes about five seconds, a WeChat one about three.
const ANSWER_TIMEOUT_MS = 30000;
const FIELD_LABELS = { title: '标题', price: '价格', coupon: '优惠券', commission: '佣金', taoToken: '淘口令', shortUrl: '短链接' };
const STATUS_TEXT = { waiting: ['等待', 'gray'], sending: ['发送中', 'blue'], landed: ['已送达', ''], sent: ['已发送（未确认）', 'blue'], failed: ['失败', 'bad'], skipped: ['未发送', 'gray'], duplicate: ['重复跳过', 'gray'] };

let ctx;
const el = {};
const DEFAULT_SETTINGS = { guardHours: 24, pacing: { minGap: 8, maxGap: 20, perHour: 0 } };
export const state = { qq: [], wx: [], checked: new Set(), queue: null, run: null, campaign: null, timer: 0, settings: DEFAULT_SETTINGS, force: false };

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
  el.pacing = h('details', { class: 'pacing', id: 'pacing' });
  el.plans = h('div', { id: 'plans' });
  el.notices = h('div', { id: 'plan-notices' });
  loadSettings();
  replace(root,
    h('h1', {}, '群发'),
    h('p', { class: 'lead' }, '把待发商品按模板生成消息，逐个发到选中的 QQ 群和微信聊天。发送时请不要操作键盘和鼠标。'),
    el.notices,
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
    h('div', { class: 'card' }, h('h2', {}, '发送'), el.pacing, el.run, el.log),
    el.plans);
  ctx.basket.subscribe(() => { renderBasket(); renderPreview(); renderRun(); });
  loadQQ();
  loadWx();
  renderBasket();
  renderPreview();
  renderPacing();
  renderRun();
  plans.mount(el.notices, el.plans, { run: runCampaign, busy: () => Boolean(state.queue?.busy || state.preparing), current: () => state.campaign, chosen });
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

// What a new plan would send: the items, targets and template chosen now.
function chosen() {
  return { items: ctx.basket.items, targets: chosenTargets(), template: el.template.value, pacing: state.settings.pacing };
}

function loadSettings() {
  const answer = storeCall('settings');
  if (!answer.error) state.settings = { ...DEFAULT_SETTINGS, ...answer };
}

const number = (value, min, max) => {
  const n = Number(value);
  return Number.isInteger(n) && n >= min && n <= max ? n : null;
};

// The pacing and the duplicate guard, kept by the store for next time.
function renderPacing() {
  const { pacing, guardHours } = state.settings;
  const field = (id, value, width = '64px') => h('input', { id, type: 'number', min: 0, value, style: { width } });
  const inputs = {
    minGap: field('pace-min', pacing.minGap), maxGap: field('pace-max', pacing.maxGap), perHour: field('pace-hour', pacing.perHour),
    quietOn: h('input', { id: 'quiet-on', type: 'checkbox', checked: Boolean(pacing.quiet) }),
    quietStart: h('input', { id: 'quiet-start', type: 'time', value: pacing.quiet?.start ?? '23:00' }),
    quietEnd: h('input', { id: 'quiet-end', type: 'time', value: pacing.quiet?.end ?? '07:30' }),
    guard: field('guard-hours', guardHours),
    force: h('input', { id: 'force', type: 'checkbox', checked: state.force }),
  };
  const problem = h('div', { class: 'small bad-text', id: 'pacing-problem' });
  const save = () => {
    const next = {
      minGap: number(inputs.minGap.value, 0, 86400), maxGap: number(inputs.maxGap.value, 0, 86400), perHour: number(inputs.perHour.value, 0, 3600),
    };
    const guard = number(inputs.guard.value, 0, 24 * 365);
    if (Object.values(next).includes(null) || guard === null) { problem.textContent = '请填写不小于 0 的整数。'; return; }
    if (next.minGap > next.maxGap) { problem.textContent = '最短间隔不能大于最长间隔。'; return; }
    if (inputs.quietOn.checked) next.quiet = { start: inputs.quietStart.value || '23:00', end: inputs.quietEnd.value || '07:30' };
    const answer = storeAvailable() ? storeCall('saveSettings', { pacing: next, guardHours: guard }) : { pacing: next, guardHours: guard };
    if (answer.error) { problem.textContent = `没有保存：${answer.error}`; return; }
    problem.textContent = '';
    state.settings = { ...DEFAULT_SETTINGS, ...answer };
    summary.textContent = pacingSummary();
    renderRun();
  };
  for (const input of Object.values(inputs)) if (input !== inputs.force) input.addEventListener('change', save);
  inputs.force.addEventListener('change', () => { state.force = inputs.force.checked; summary.textContent = pacingSummary(); });
  const summary = h('span', { class: 'muted' }, pacingSummary());
  replace(el.pacing,
    h('summary', {}, h('b', {}, '发送节奏与重复保护 '), summary),
    h('div', { class: 'pacing-form' },
      h('label', {}, '每条之间随机等待 ', inputs.minGap, ' – ', inputs.maxGap, ' 秒'),
      h('label', {}, '每小时最多 ', inputs.perHour, ' 条（0 为不限）'),
      h('label', {}, inputs.quietOn, ' 免打扰：', inputs.quietStart, ' 至 ', inputs.quietEnd, ' 不发送'),
      h('label', {}, '重复保护：同一件商品 ', inputs.guard, ' 小时内不再发到同一个群（0 为关闭）'),
      h('label', {}, inputs.force, ' 这次忽略重复保护，全部发送'),
      problem));
}

function pacingSummary() {
  const { pacing, guardHours } = state.settings;
  return `${describePacing(pacing)}；${state.force ? '这次忽略重复保护' : guardHours > 0 ? `${guardHours} 小时内不重复发送` : '重复保护已关闭'}`;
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
    const end = queue.state === 'running' ? state.run?.estimate(p.total - p.finished) : null;
    replace(el.run,
      h('div', { class: 'row' },
        h('b', { id: 'send-progress' }, `${p.finished} / ${p.total}`),
        h('span', { class: 'muted', id: 'send-status' }, queue.state === 'paused' ? '已暂停' : queue.state === 'pausing' ? '这条发完后暂停…' : queue.state === 'stopping' ? '这条发完后停止…'
          : current ? `正在发送到「${current.target}」…`
            : queue.pending ? `下一条「${queue.pending.entry.target}」将在 ${clockOf(queue.pending.until)} 发送` : ''),
        end ? h('span', { class: 'muted', id: 'send-end' }, `预计 ${clockText(end)} 发完`) : null,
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
  const count = items.length * targets.length;
  const end = problems.length ? null : estimateFor(state.settings.pacing, count);
  replace(el.run,
    summary,
    h('div', { class: 'row' },
      h('button', { class: 'btn primary', type: 'button', id: 'send-start', disabled: problems.length > 0 || state.preparing, onclick: start }, '开始群发'),
      h('span', { class: 'muted' }, problems.length ? problems.join('，') + '。'
        : `${items.length} 件商品 × ${targets.length} 个目标，共 ${count} 条消息${end ? `，现在开始预计 ${clockText(end)} 发完` : ''}。`)));
}

const isDuplicate = entry => entry.status === 'skipped' && entry.reason === 'duplicate';

function clockOf(ms) {
  const at = new Date(ms);
  return [at.getHours(), at.getMinutes(), at.getSeconds()].map(n => String(n).padStart(2, '0')).join(':');
}

function finishedSummary(queue) {
  const p = queue.progress;
  const duplicates = queue.entries.filter(isDuplicate).length;
  const parts = [`已送达 ${p.landed}`, p.sent ? `已发送未确认 ${p.sent}` : '', p.failed ? `失败 ${p.failed}` : '',
    duplicates ? `重复跳过 ${duplicates}` : '', p.skipped > duplicates ? `未发送 ${p.skipped - duplicates}` : ''].filter(Boolean);
  return h('div', { class: p.failed ? 'problem warn' : 'problem ok', id: 'send-summary', 'data-state': queue.state },
    h('b', {}, queue.state === 'stopped' ? '群发已停止' : '群发完成'), parts.join('，') + '。',
    p.failed || p.skipped ? h('div', {}, '失败或未发送的原因和下一步见下方记录。') : null);
}

function logLine(text, status, detail = '') {
  const [label, tone] = STATUS_TEXT[status] ?? [status, 'gray'];
  el.log.prepend(h('div', { class: 'line', 'data-status': status },
    h('time', {}, time()), h('span', { class: `pill ${tone}` }, label), h('span', {}, text), detail ? h('span', { class: 'muted' }, detail) : null));
}

// Gives the items the template needs links for their links first; answers
// each item with why it has none (null when it is ready).
async function withLinks(items, template) {
  const ready = [];
  const bar = progressBar();
  const label = h('span', {}, '正在生成推广链接…');
  const needing = items.filter(item => needsLink(template, item)).length;
  if (needing) replace(el.run, h('div', {}, label, bar));
  for (const [i, item] of items.entries()) {
    if (!needsLink(template, item)) { ready.push({ item, problem: null }); continue; }
    label.textContent = `正在为「${item.title}」生成推广链接（${i + 1} / ${items.length}）…`;
    bar.set(i / items.length);
    const answer = explainLinkAnswer(await requestLink(item.id));
    if (answer.ok) {
      const links = { taoToken: answer.link.taoToken, shortUrl: answer.link.shortUrl };
      if (ctx.basket.items.some(entry => entry.id === item.id)) ctx.basket.update(item.id, links);
      ready.push({ item: { ...item, ...links }, problem: null });
    } else {
      logLine(`「${item.title}」没有转链，不发送`, 'failed', `${answer.title}。${answer.next}`);
      ready.push({ item, problem: `没有转链：${answer.title}` });
    }
  }
  return ready;
}

// 开始群发: the chosen items and targets, kept as a campaign and sent now.
export async function start() {
  if (state.queue?.busy || state.preparing) return state.queue;
  const template = el.template.value;
  const targets = chosenTargets();
  state.preparing = true;
  let items;
  try {
    items = (await withLinks(ctx.basket.items, template)).filter(p => !p.problem).map(p => p.item);
  } finally {
    state.preparing = false;
  }
  if (!items.length) {
    renderRun();
    toast('没有可发送的商品', 'bad');
    return null;
  }
  let id = null;
  if (storeAvailable()) {
    const saved = saveCampaign(items, targets, template, { pacing: state.settings.pacing });
    if (Number.isInteger(saved.id)) id = saved.id;
    else toast(`本地记录不可用（${saved.error}），这次群发不记录，也不做重复保护`, 'bad');
  }
  return runCampaign({ id, name: '', template, items, targets }, { force: state.force });
}

// Runs a campaign: a new run, or the unfinished one resumed from the first
// delivery that did not happen. Plans run through here too.
export async function runCampaign(campaign, { resume = false, force = false } = {}) {
  if (state.queue?.busy || state.preparing) return null;
  state.preparing = true;
  let prepared;
  try {
    prepared = await withLinks(campaign.items, campaign.template);
  } finally {
    state.preparing = false;
  }
  const run = openLog(campaign.id, { resume, force, pacing: campaign.pacing ?? state.settings.pacing });
  const units = run.progress?.units ?? [];
  const jobs = broadcastJobs(prepared.map(p => p.item), campaign.targets, item => fillTemplate(campaign.template, item));
  jobs.forEach((job, index) => {
    job.index = index;
    const earlier = earlierStatus(units[index]);
    const problem = prepared[Math.floor(index / campaign.targets.length)].problem;
    if (earlier) Object.assign(job, earlier);
    else if (problem) {
      Object.assign(job, { status: 'failed', title: problem, next: '请到「账号」页确认推广位已就绪。' });
      run.failedBefore(job);
    }
  });
  state.run = run;
  state.campaign = campaign.id;
  state.queue = new BroadcastQueue(jobs, { deliver, onChange, slot: run.slot, admit: run.admit });
  const before = state.queue.progress.finished;
  logLine(`${resume ? '继续' : '开始'}${campaign.name ? `「${campaign.name}」` : '群发'}：${prepared.length} 件商品，${campaign.targets.length} 个目标${before ? `，${before} 条上次已处理` : ''}`, 'waiting');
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
    if (entry.status === 'sending') state.timer = setTimeout(() => state.queue?.timeout(), ANSWER_TIMEOUT_MS);
    else state.run?.finished(entry);
    if (entry.status !== 'sending') logLine(`${entry.kind === 'qq' ? 'QQ群' : '微信'}「${entry.target}」· ${entry.item.title}`, isDuplicate(entry) ? 'duplicate' : entry.status, entry.title ? `${entry.title}。${entry.next}` : '');
  }
  if (kind === 'state' && ['done', 'stopped'].includes(subject.state)) {
    state.run?.end(subject.state);
    state.campaign = null;
    plans.queueEnded();
  }
  renderRun();
  renderBasket();
}

// qqcomplate() / wxcomplate(), with or without an outcome.
export function completed(kind, args) {
  state.queue?.complete(kind, readCompletion(...args));
}
