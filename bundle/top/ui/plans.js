// 群发计划: broadcasts saved to run by themselves at set times while the
// program runs, runs that were missed while it was closed, and runs that
// were cut short, resumed on the user's word.
import { h, replace, toast } from './dom.js';
import { storeAvailable, storeCall } from './store.js';
import { saveCampaign, estimateFor } from './delivery_log.js';
import { describePacing, describeSchedule, takeDue, parseDailyTimes, resumeSummary, soonestRun } from '../logic/plans.js';
import { clockText } from '../logic/time.js';

// Timers are re-armed at least this often, so a clock change or a suspended
// machine delays a plan by no more than this.
const RECHECK_MS = 60000;
// A run time the store still names as next once it came is looked at again
// shortly, not in a busy loop.
const MIN_WAIT_MS = 250;

let api;
let box;
let notices;
const state = { campaigns: [], expected: new Map(), taken: new Map(), waiting: [], missed: [], timer: 0, formOpen: false, dismissed: new Set() };

// Runs to resume and missed runs go in noticeBox, the plans in planBox.
// api: { run(campaign, options), busy(), current(), chosen() }.
export function mount(noticeBox, planBox, broadcastApi) {
  notices = noticeBox;
  box = planBox;
  api = broadcastApi;
  if (!storeAvailable()) return;
  const missed = storeCall('missedRuns');
  state.missed = Array.isArray(missed) ? missed : [];
  refresh();
  const pending = state.campaigns.filter(c => c.unfinished).length + state.missed.length;
  if (pending) toast('有没发完或错过的群发，请到「群发」页查看');
}

// The queue finished: a plan that came due meanwhile goes now.
export function queueEnded() {
  if (!storeAvailable()) return;
  refresh();
  setTimeout(startWaiting, 0);
}

function startWaiting() {
  if (api.busy() || !state.waiting.length) return;
  const campaign = state.campaigns.find(c => c.id === state.waiting[0]);
  state.waiting.shift();
  if (campaign) runPlan(campaign);
  else startWaiting();
}

function refresh() {
  const list = storeCall('campaigns');
  state.campaigns = Array.isArray(list) ? list : [];
  arm();
  render();
}

function plansShown() {
  return state.campaigns.filter(c => c.schedule?.kind && c.schedule.kind !== 'manual');
}

// Waits for the soonest run; each plan runs once per run time waited for.
// Plans that came due since the last look wait their turn first.
function arm() {
  clearTimeout(state.timer);
  for (const campaign of takeDue(state.campaigns, state.expected, state.taken, Math.floor(Date.now() / 1000)))
    if (!state.waiting.includes(campaign.id)) state.waiting.push(campaign.id);
  state.expected = new Map(state.campaigns.filter(c => Number.isInteger(c.nextRun)).map(c => [c.id, c.nextRun]));
  const soonest = soonestRun(state.campaigns);
  if (soonest === null) return;
  const wait = Math.min(Math.max(soonest * 1000 - Date.now(), MIN_WAIT_MS), RECHECK_MS);
  state.timer = setTimeout(tick, wait);
}

function tick() {
  refresh();
  startWaiting();
}

function runPlan(campaign, options = {}) {
  if (api.busy()) {
    if (!state.waiting.includes(campaign.id)) state.waiting.push(campaign.id);
    toast(`「${campaign.name}」排在当前群发之后`);
    return;
  }
  api.run(campaign, options).then(queue => {
    if (queue) toast(`「${campaign.name}」开始发送`);
    render();
  });
}

function render() {
  const resumable = state.campaigns.filter(c => c.unfinished && c.id !== api.current() && !state.dismissed.has(`run:${c.unfinished.run}`));
  const missed = state.missed.filter(m => !state.dismissed.has(`missed:${m.campaign}:${m.at}`));
  replace(notices, resumable.map(resumeCard), missed.length ? missedCard(missed) : null);
  replace(box,
    h('div', { class: 'card' },
      h('h2', {}, '群发计划', h('span', { class: 'hint' }, '程序开着时按时自动群发，同样遵守发送节奏和重复保护')),
      planList(),
      state.formOpen ? planForm() : h('div', { class: 'row', style: { marginTop: '8px' } },
        h('button', { class: 'btn', type: 'button', id: 'plan-new', onclick: () => { state.formOpen = true; render(); } }, '把当前的商品、目标和模板存为计划'))));
}

function planList() {
  const list = plansShown();
  if (!list.length)
    return h('p', { class: 'small muted' }, '还没有计划。选好待发商品、目标和模板后，可以存为每天定时或某个时间发送一次的计划。');
  return h('div', { id: 'plan-list' }, list.map(campaign => h('div', { class: 'plan', 'data-plan': campaign.id },
    h('div', { class: 'grow' },
      h('b', {}, campaign.name),
      h('div', { class: 'small muted' }, `${describeSchedule(campaign.schedule)} · ${campaign.items.length} 件商品 × ${campaign.targets.length} 个目标 · ${describePacing(campaign.pacing)}${lengthOf(campaign)}`),
      h('div', { class: 'small' }, Number.isInteger(campaign.nextRun) ? `下次：${clockText(campaign.nextRun)}` : '已没有下一次')),
    h('button', { class: 'btn small', type: 'button', onclick: () => runPlan(campaign) }, '立即发送'),
    h('button', { class: 'btn small danger', type: 'button', onclick: () => remove(campaign) }, '删除'))));
}

// How long one run takes under its pacing, were it started now.
function lengthOf(campaign) {
  const end = estimateFor(campaign.pacing, campaign.items.length * campaign.targets.length);
  if (end === null) return '';
  const minutes = Math.max(1, Math.ceil((end * 1000 - Date.now()) / 60000));
  return ` · 每次约 ${minutes} 分钟`;
}

function remove(campaign) {
  if (api.current() === campaign.id) { toast('这个计划正在发送，请先停止', 'bad'); return; }
  const answer = storeCall('removeCampaign', { id: campaign.id });
  if (answer.error) toast(`没有删除：${answer.error}`, 'bad');
  refresh();
}

function planForm() {
  const name = h('input', { id: 'plan-name', value: '每日推荐', style: { width: '220px' } });
  const daily = h('input', { type: 'radio', name: 'plan-kind', value: 'daily', checked: true });
  const once = h('input', { type: 'radio', name: 'plan-kind', value: 'once', id: 'plan-once' });
  const times = h('input', { id: 'plan-times', value: '09:00, 20:30', style: { width: '220px' } });
  const at = h('input', { id: 'plan-at', type: 'datetime-local' });
  const problem = h('div', { class: 'small bad-text' });
  const save = () => {
    const { items, targets, template, pacing } = api.chosen();
    if (!items.length || !targets.length) { problem.textContent = '请先在上方加入待发商品并勾选目标。'; return; }
    let schedule;
    if (once.checked) {
      const when = at.value ? Math.floor(new Date(at.value).getTime() / 1000) : NaN;
      if (!Number.isInteger(when) || when * 1000 <= Date.now()) { problem.textContent = '请选择一个以后的时间。'; return; }
      schedule = { kind: 'once', at: when };
    } else {
      const list = parseDailyTimes(times.value);
      if (!list) { problem.textContent = '时间请写成 09:00 这样，多个时间用逗号隔开。'; return; }
      schedule = { kind: 'daily', times: list };
    }
    const answer = saveCampaign(items, targets, template, { pacing, schedule, name: name.value.trim() || '群发计划' });
    if (answer.error) { problem.textContent = `没有保存：${answer.error}`; return; }
    state.formOpen = false;
    toast('计划已保存');
    refresh();
  };
  return h('div', { class: 'plan-form', id: 'plan-form' },
    h('label', {}, '名称 ', name),
    h('label', {}, daily, ' 每天 ', times),
    h('label', {}, once, ' 一次 ', at),
    h('div', { class: 'small muted' }, '保存的是当前的待发商品、勾选的目标、模板和发送节奏。'),
    problem,
    h('div', { class: 'row' },
      h('button', { class: 'btn primary', type: 'button', id: 'plan-save', onclick: save }, '保存计划'),
      h('button', { class: 'btn', type: 'button', onclick: () => { state.formOpen = false; render(); } }, '取消')));
}

function resumeCard(campaign) {
  const s = resumeSummary(campaign);
  const parts = [`已送达 ${s.sent}`, s.failed ? `失败 ${s.failed}` : '', s.skipped ? `跳过 ${s.skipped}` : '', s.unknown ? `不确定是否送达 ${s.unknown}` : ''].filter(Boolean);
  const targets = campaign.targets.length;
  const done = (campaign.unfinished.units ?? []).map((outcome, unit) => outcome === 'sent' ? campaign.targets[unit % targets]?.name : null).filter(Boolean);
  return h('div', { class: 'problem warn resume', 'data-resume': campaign.id },
    h('b', {}, `上次的群发「${campaign.name}」没有发完`),
    `共 ${s.total} 条：${parts.join('，')}；还剩 ${s.left} 条。`,
    done.length ? h('div', { class: 'small' }, `已收到：${[...new Set(done)].join('、')}`) : null,
    h('div', { class: 'row' },
      h('button', { class: 'btn primary', type: 'button', onclick: () => runPlan(campaign, { resume: true }) }, `从第 ${s.resumeAt + 1} 条继续`),
      h('button', { class: 'btn', type: 'button', onclick: () => abandon(campaign) }, '不再继续')));
}

function abandon(campaign) {
  storeCall('finishRun', { run: campaign.unfinished.run, state: 'stopped' });
  state.dismissed.add(`run:${campaign.unfinished.run}`);
  refresh();
}

function missedCard(missed) {
  return h('div', { class: 'problem warn', id: 'missed-runs' },
    h('b', {}, '程序关闭期间错过了这些计划'),
    h('div', {}, missed.map(m => h('div', { class: 'row' },
      h('span', {}, `「${m.name}」${clockText(m.at)}`),
      h('button', { class: 'btn small', type: 'button', onclick: () => {
        state.dismissed.add(`missed:${m.campaign}:${m.at}`);
        const campaign = state.campaigns.find(c => c.id === m.campaign);
        if (campaign) runPlan(campaign);
        render();
      } }, '现在补发')))),
    h('button', { class: 'btn small', type: 'button', onclick: () => { for (const m of missed) state.dismissed.add(`missed:${m.campaign}:${m.at}`); render(); } }, '知道了'));
}
