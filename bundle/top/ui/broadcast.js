// 群发: QQ groups and WeChat chats, a templated message and a queue that
// delivers it one target at a time. The run itself is the runner's
// (ctx.broadcasts, logic/broadcast_run.js); this tab draws it.
import { h, replace, progressBar, toast } from './dom.js';
import { estimateFor } from './delivery_log.js';
import { storeAvailable } from './store.js';
import * as plans from './plans.js';
import { targetLists } from './broadcast_targets.js';
import { composer } from './composer.js';
import { pacingForm } from './pacing_form.js';
import { isDuplicate } from '../logic/broadcast_run.js';
import { clockText, timeOfDay } from '../logic/time.js';

const STATUS_TEXT = { waiting: ['等待', 'gray'], sending: ['发送中', 'blue'], landed: ['已送达', ''], sent: ['已发送（未确认）', 'blue'], failed: ['失败', 'bad'], skipped: ['未发送', 'gray'], duplicate: ['重复跳过', 'gray'] };

// The tab's parts, once mounted.
let tab = null;

export function mount(root, ctx) {
  const runner = ctx.broadcasts;
  const busy = () => runner.busy;
  const targets = targetLists({ onChange: () => renderRun() });
  const message = composer(ctx, { busy });
  const pacing = pacingForm({ onChange: () => renderRun() });
  const runBox = h('div');
  const log = h('div', { class: 'log', id: 'send-log' });
  const notices = h('div', { id: 'plan-notices' });
  const planBox = h('div', { id: 'plans' });
  replace(root,
    h('h1', {}, '群发'),
    h('p', { class: 'lead' }, '把待发商品按模板生成消息，逐个发到选中的 QQ 群和微信聊天。发送时请不要操作键盘和鼠标。'),
    notices,
    h('div', { class: 'targets' },
      h('div', { class: 'card' }, h('h2', {}, 'QQ 群', h('span', { class: 'hint' }, '来自群文件夹里的群快捷方式')), targets.qq),
      h('div', { class: 'card' }, h('h2', {}, '微信聊天', h('span', { class: 'hint' }, '已打开的微信聊天窗口')), targets.wx)),
    message.basketCard,
    message.templateCard,
    h('div', { class: 'card' }, h('h2', {}, '发送'), pacing.element, runBox, log),
    planBox);

  const logLine = ({ text, status, detail = '' }) => {
    const [label, tone] = STATUS_TEXT[status] ?? [status, 'gray'];
    log.prepend(h('div', { class: 'line', 'data-status': status },
      h('time', {}, timeOfDay()), h('span', { class: `pill ${tone}` }, label), h('span', {}, text), detail ? h('span', { class: 'muted' }, detail) : null));
  };

  const start = () => runner.startNew({
    items: ctx.basket.items, targets: targets.chosen(), template: message.template(),
    pacing: pacing.pacing(), force: pacing.force(), storeAvailable: storeAvailable(),
  });

  function renderRun() {
    const queue = runner.queue;
    if (queue?.busy || queue?.state === 'paused') return replace(runBox, progressView(queue, runner));
    const chosen = targets.chosen();
    const items = ctx.basket.items;
    const problems = [];
    if (!items.length) problems.push('先加入待发商品');
    if (!chosen.length) problems.push('先勾选 QQ 群或微信聊天');
    const count = items.length * chosen.length;
    const end = problems.length ? null : estimateFor(pacing.pacing(), count);
    replace(runBox,
      queue && ['done', 'stopped'].includes(queue.state) ? finishedSummary(queue) : null,
      h('div', { class: 'row' },
        h('button', { class: 'btn primary', type: 'button', id: 'send-start', disabled: problems.length > 0 || runner.preparing, onclick: start }, '开始群发'),
        h('span', { class: 'muted' }, problems.length ? problems.join('，') + '。'
          : `${items.length} 件商品 × ${chosen.length} 个目标，共 ${count} 条消息${end ? `，现在开始预计 ${clockText(end)} 发完` : ''}。`)));
  }

  runner.subscribe((kind, detail) => {
    if (kind === 'line') return logLine(detail);
    if (kind === 'notice') return toast(detail.text, detail.tone);
    if (kind === 'linking') return replace(runBox, linkingView(detail));
    if (kind === 'ended') return plans.queueEnded();
    renderRun();
    message.render();
  });
  ctx.basket.subscribe(() => { message.render(); renderRun(); });
  targets.load();
  message.render();
  renderRun();
  plans.mount(notices, planBox, {
    run: (campaign, options) => runner.run(campaign, { ...options, pacing: pacing.pacing() }),
    busy,
    current: () => runner.campaign,
    chosen: () => ({ items: ctx.basket.items, targets: targets.chosen(), template: message.template(), pacing: pacing.pacing() }),
  });
  tab = { runner, targets };
}

export function shown() {
  if (tab && !tab.runner.queue?.busy) tab.targets.load();
}

// QQGroup(...): a change in the group folder.
export function groupNotice() {
  tab?.targets.groupNotice();
}

function linkingView({ item, index, total }) {
  const bar = progressBar();
  bar.set(index / total);
  return h('div', {}, h('span', {}, `正在为「${item.title}」生成推广链接（${index + 1} / ${total}）…`), bar);
}

function progressView(queue, runner) {
  const p = queue.progress;
  const bar = progressBar();
  bar.set(p.finished / p.total);
  const current = queue.current;
  const end = queue.state === 'running' ? runner.estimate(p.total - p.finished) : null;
  const status = queue.state === 'paused' ? '已暂停' : queue.state === 'pausing' ? '这条发完后暂停…' : queue.state === 'stopping' ? '这条发完后停止…'
    : current ? `正在发送到「${current.target}」…`
      : queue.pending ? `下一条「${queue.pending.entry.target}」将在 ${timeOfDay(queue.pending.until)} 发送` : '';
  return [
    h('div', { class: 'row' },
      h('b', { id: 'send-progress' }, `${p.finished} / ${p.total}`),
      h('span', { class: 'muted', id: 'send-status' }, status),
      end ? h('span', { class: 'muted', id: 'send-end' }, `预计 ${clockText(end)} 发完`) : null,
      h('span', { style: { flex: '1' } }),
      queue.state === 'paused' ? h('button', { class: 'btn primary', type: 'button', onclick: () => queue.resume() }, '继续')
        : h('button', { class: 'btn', type: 'button', onclick: () => queue.pause(), disabled: queue.state !== 'running' }, '暂停'),
      h('button', { class: 'btn danger', type: 'button', id: 'send-stop', onclick: () => queue.stop(), disabled: queue.state === 'stopping' }, '停止')),
    bar];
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
