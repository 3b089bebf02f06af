// The demo tour: the workbench walks through its main job by itself, step by
// step, while the tour program on this machine (run.sh's demo) watches, helps
// with the windows outside the page (login window, file dialog) and takes
// the screenshots. It only ever talks to that program on loopback.
import { available } from './bridge.js';
import * as account from './account.js';
import * as search from './search.js';
import * as importer from './import.js';
import * as report from './report.js';
import * as deals from './deals.js';
import { fieldDateTime } from '../logic/time.js';

const LOOPBACK = /^http:\/\/127\.\d+\.\d+\.\d+:\d+$/;

const wait = ms => new Promise(resolve => setTimeout(resolve, ms));

// A promise, or null once `ms` passed.
const within = (promise, ms) => Promise.race([promise, wait(ms).then(() => null)]);

export async function run(address, ctx) {
  if (!LOOPBACK.test(address)) return;
  // Each request carries a number, so that one the network layer sends again
  // is answered, not carried out, a second time.
  // The page too: the program may be started again during the tour.
  let sequence = 0;
  const page = `${Date.now()}-${Math.random()}`;
  const post = (path, body) => fetch(address + path, { method: 'POST', body: JSON.stringify({ ...body, page, seq: ++sequence }) })
    .then(response => response.json());
  const plan = await post('/plan');
  const step = async (name, work) => {
    if (plan.paceMs) await wait(plan.paceMs);
    await post('/step', { name, phase: 'start' });
    let result;
    try {
      result = await work();
    } catch (error) {
      result = { ok: false, detail: String(error?.stack ?? error) };
    }
    await post('/step', { name, phase: 'end', ...result });
    return result.ok;
  };
  const shot = async name => { await settle(); await post('/shot', { name }); };

  // The program was killed in the middle of a broadcast and started again:
  // the run is resumed from the first delivery that did not happen.
  if (plan.phase === 'resume') {
    await step('resume', () => resumeRun(ctx, shot));
    ctx.go('history');
    await shot('history');
    await dealSteps(ctx, plan, step, shot);
    await post('/done', {});
    return;
  }

  // A benchmark, not a tour: the group folder fills with shortcuts all at
  // once, and the list shows them.
  if (plan.phase === 'group-burst') {
    ctx.go('broadcast');
    const listed = () => Number(document.querySelector('#view-broadcast [data-kind="qq"]')?.dataset.count ?? 0);
    // When the program's last notice came, to tell its part from the page's.
    const notice = window.QQGroup;
    let notices = 0, lastNotice = 0;
    window.QQGroup = (...args) => { notices += 1; lastNotice = Date.now(); notice(...args); };
    const { end, made } = await post('/burst');
    const deadline = Date.now() + 60000;
    while (listed() < made && Date.now() < deadline) await wait(10);
    const shown = Date.now();
    await wait(1000);
    await post('/listed', { count: listed(), msAfterBurst: shown - end * 1000, notices, lastNoticeMs: lastNotice - end * 1000 });
    return;
  }

  await step('bridge', async () => ({ ok: available(), detail: available() ? 'TApp 可用' : 'TApp 不可用' }));
  // The tour program works the title bar with the real pointer meanwhile.
  await step('window', async () => {
    // Tells the tour program once the title bar has handed the drag to the
    // window manager (its handler runs before this one), so that the button
    // is never released before the move began.
    let told = false;
    const dragging = event => {
      if (told || !(event.buttons & 1) || !event.target.closest?.('#titlebar')) return;
      told = true;
      post('/moving');
    };
    addEventListener('mousemove', dragging);
    try {
      return await post('/chrome');
    } finally {
      removeEventListener('mousemove', dragging);
    }
  });

  if (plan.signIn) {
    await step('sign-in', async () => {
      ctx.go('account');
      await post('/expect', { window: 'login' });
      const result = await account.signIn();
      return { ok: result.ok, detail: result.title };
    });
  }

  await step('ad-zone', async () => {
    ctx.go('account');
    let status = await account.check();
    const before = status.label;
    if (status.fix === 'site' || status.fix === 'adzone') {
      const qq = document.getElementById('qq-input');
      if (qq) qq.value = plan.qq;
      status = await account.fix();
    }
    const pid = status.value === 1 ? await account.fetchPid() : { ok: false };
    return { ok: status.value === 1 && pid.ok, detail: `${before} → ${status.label}${pid.ok ? '，PID ' + pid.pid : ''}` };
  });
  await shot('account');

  let first = null;
  await step('search', async () => {
    ctx.go('search');
    const answer = await search.search(plan.query);
    first = answer.ok ? answer.items[0] : null;
    return { ok: Boolean(first), detail: answer.ok ? `${answer.items.length} 件商品` : answer.title };
  });

  await step('link', async () => {
    if (!first) return { ok: false, detail: '没有可转链的商品' };
    const node = document.querySelector(`#search-grid .item[data-id="${first.id}"]`);
    node.querySelector('[data-act="queue"]').click();
    node.querySelector('[data-act="link"]').click();
    const deadline = Date.now() + 20000;
    while (Date.now() < deadline && !node.querySelector('[data-link], .problem')) await wait(100);
    const item = ctx.basket.items.find(entry => entry.id === first.id);
    return { ok: Boolean(item?.taoToken && item?.shortUrl), detail: item?.taoToken ? `${item.taoToken} ${item.shortUrl}` : node.querySelector('.problem')?.textContent ?? '没有回应' };
  });
  await shot('search');

  await step('import', async () => {
    ctx.go('import');
    await post('/expect', { window: 'open', path: plan.workbook });
    const result = await importer.open();
    if (!result.ok) return { ok: false, detail: result.cancelled ? '对话框被取消' : '没有读到商品' };
    return { ok: result.count > 0, detail: `${result.count} 件商品` };
  });
  await shot('import');

  await step('report', async () => {
    ctx.go('report');
    const answer = await report.load(7);
    return { ok: answer.ok && answer.days.length > 0, detail: answer.ok ? `${answer.days.length} 天，点击 ${answer.totals.clicks}` : answer.title };
  });
  await shot('report');

  if (plan.broadcast) {
    const runner = ctx.broadcasts;
    // One templated message: the searched item, to the planned targets.
    await step('broadcast', () => broadcastOne(ctx, plan, first?.id));
    await step('plan', async () => {
      // The same message saved as a plan that runs by itself a few seconds
      // from now: the duplicate guard passes every target over.
      document.getElementById('plan-new').click();
      document.getElementById('plan-once').click();
      document.getElementById('plan-at').value = fieldDateTime(Date.now() + plan.broadcast.planDelayMs);
      document.getElementById('plan-name').value = '演示计划';
      const done = runner.nextEnded();
      document.getElementById('plan-save').click();
      if (!document.querySelector('#plan-list [data-plan]')) return { ok: false, detail: '计划没有保存' };
      document.getElementById('plans').scrollIntoView();
      const queue = await within(done, plan.broadcast.planDelayMs + 30000);
      if (!queue) return { ok: false, detail: '计划没有按时运行' };
      const p = queue.progress;
      return { ok: p.skipped === p.total && p.total > 0, detail: `按时运行：重复保护跳过 ${p.skipped} / ${p.total}` };
    });
    await shot('broadcast');
    // The same broadcast again, guard off and slow, killed by the tour
    // program after its first delivery: the answer never comes.
    await step('interrupt', async () => {
      setFields(plan.broadcast.slowPacing);
      const started = runner.nextStarted();
      const landed = new Promise(resolve => {
        const stop = runner.subscribe((kind, entry) => {
          if (kind === 'entry' && entry.status === 'landed') { stop(); resolve(entry); }
        });
      });
      document.getElementById('send-start').click();
      if (!await within(started, 30000)) return { ok: false, detail: '没有开始' };
      // Killed between two deliveries: the first has landed and the store
      // has its outcome, the next is the slow pacing's gap away.
      if (!await within(landed, 40000)) return { ok: false, detail: '第一条没有送达' };
      await post('/interrupt');
      return { ok: false, detail: '程序没有被结束' };
    });
  } else {
    ctx.go('broadcast');
    await shot('broadcast');
  }
  ctx.go('history');
  await shot('history');
  await dealSteps(ctx, plan, step, shot);
  await post('/done', {});
}

// Sends the basket's item `keep` (the others taken out) to the planned
// targets, with a short pacing gap set as a user would, so the tour stays
// brief.
async function broadcastOne(ctx, plan, keep) {
  const runner = ctx.broadcasts;
  // Showing the tab reads the groups and chats again.
  ctx.go('broadcast');
  for (const item of ctx.basket.items) if (item.id !== keep) ctx.basket.remove(item.id);
  for (const target of plan.broadcast.targets) {
    const box = document.querySelector(`[data-target="${CSS.escape(target)}"]`);
    if (!box) return { ok: false, detail: `没有找到目标 ${target}` };
    if (!box.checked) box.click();
  }
  const template = document.getElementById('template');
  template.value = plan.broadcast.template;
  template.dispatchEvent(new Event('input'));
  document.getElementById('pacing').open = true;
  setFields(plan.broadcast.pacing);
  const done = runner.nextEnded();
  document.getElementById('send-start').click();
  const queue = await within(done, plan.broadcast.timeoutMs);
  if (!queue) return { ok: false, detail: runner.queue ? '没有按时发完' : '没有开始' };
  const p = queue.progress;
  document.getElementById('send-log')?.closest('.card')?.scrollIntoView();
  return { ok: queue.state === 'done' && p.landed === p.total, detail: `送达 ${p.landed} / ${p.total}，失败 ${p.failed}` };
}

// 转链: a pasted deal message (an item link, a short link, another
// publisher's tao-token) made the user's own, the token dropped, handed to
// 群发 and, with chats to send to, broadcast.
async function dealSteps(ctx, plan, step, shot) {
  if (!plan.deals) return;
  let queued = null;
  await step('deals', async () => {
    // Started again, the program knows the ad zone the links are made for
    // only once it has been checked, as a user does on the 账号 tab.
    if (plan.phase === 'resume') {
      ctx.go('account');
      const status = await account.check();
      if (status.value !== 1) return { ok: false, detail: `推广位：${status.label}` };
    }
    ctx.go('deals');
    const shown = await within(deals.convert(plan.deals.text), 30000);
    if (!shown) return { ok: false, detail: '30 秒内没有转完' };
    const card = document.querySelector('#deal-results [data-deal]');
    if (!card) return { ok: false, detail: document.getElementById('deal-status').textContent || '没有转换结果' };
    const statuses = () => [...card.querySelectorAll('.deal-item')].map(row => row.dataset.status);
    const before = statuses().join('、');
    // The foreign token cannot be made the user's own: it is taken out.
    const dropToken = [...document.querySelectorAll('#deal-results .deal-item[data-status="token"] button')][0];
    dropToken?.click();
    const held = Boolean(document.querySelector('#deal-results [data-held]'));
    await shot('deals');
    const queue = document.querySelector('#deal-results [data-act="queue"]');
    if (queue && !queue.disabled) queue.click();
    // The text handed to 群发 is the converted message as it will go out.
    queued = ctx.basket.items.find(item => item.message) ?? null;
    const converted = queued?.message ?? '';
    const expected = plan.deals.statuses.join('、');
    return { ok: before === expected && Boolean(dropToken) && !held && Boolean(queued),
      detail: `${before}${held ? '；仍不能发出' : ''}${queued ? '；已加入群发' : '；没有加入群发'}`, converted };
  });
  if (!plan.broadcast) return;
  await step('deal-broadcast', async () => {
    if (!queued) return { ok: false, detail: '没有可群发的线报' };
    return broadcastOne(ctx, plan, queued.id);
  });
}

// Ready for a screenshot: the tab's fonts and pictures loaded, and painted.
async function settle() {
  await document.fonts?.ready;
  const deadline = Date.now() + 5000;
  const loading = () => [...document.images].some(image => !image.complete && image.offsetParent !== null);
  while (loading() && Date.now() < deadline) await wait(50);
  for (let frame = 0; frame < 2; frame += 1) await new Promise(resolve => requestAnimationFrame(resolve));
}

async function resumeRun(ctx, shot) {
  ctx.go('broadcast');
  const deadline = Date.now() + 15000;
  let button = null;
  while (Date.now() < deadline && !(button = document.querySelector('[data-resume] .btn.primary'))) await wait(200);
  if (!button) return { ok: false, detail: '没有出现“没有发完”的提示' };
  const prompt = button.closest('[data-resume]').textContent;
  button.closest('[data-resume]').scrollIntoView();
  await shot('resume');
  const done = ctx.broadcasts.nextEnded();
  button.click();
  const queue = await within(done, 90000);
  if (!queue) return { ok: false, detail: ctx.broadcasts.queue ? '90 秒内没有发完' : '没有继续发送' };
  const earlier = queue.entries.filter(e => e.earlier).length;
  const p = queue.progress;
  return { ok: queue.state === 'done' && p.landed === p.total && earlier === 1,
    detail: `${prompt.replace(/\s+/g, ' ').slice(0, 80)}…；上次已送达 ${earlier}，这次送达 ${p.landed - earlier} / ${p.total - earlier}` };
}

// Fills form fields by id as typing would, each answering its change.
function setFields(values) {
  for (const [id, value] of Object.entries(values)) {
    const input = document.getElementById(id);
    input.value = String(value);
    input.dispatchEvent(new Event('change'));
  }
}
