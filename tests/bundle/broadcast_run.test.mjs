import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BroadcastRunner, ANSWER_TIMEOUT_MS } from '../../bundle/top/logic/broadcast_run.js';
import { readCompletion } from '../../bundle/top/logic/completion.js';
import { readPacingForm, waitBefore } from '../../bundle/top/logic/pacing.js';
import { explainLinkAnswer } from '../../bundle/top/logic/links.js';
import { fieldDateTime, timeOfDay, clockText } from '../../bundle/top/logic/time.js';
import { fakeTimers } from './fake_timers.mjs';

// A runner over fakes: links answered from `links` (by item id), a store
// log that records what it is told, posted deliveries recorded.
function setup({ links = {}, units = [] } = {}) {
  const timers = fakeTimers();
  const posted = [];
  const told = [];
  const events = [];
  const runner = new BroadcastRunner({
    requestLink: async id => links[id] ?? { timeout: true },
    linked: (item, found) => told.push(['linked', item.id, found.taoToken]),
    deliver: job => { posted.push(`${job.kind}:${job.target}:${job.text}`); return true; },
    openLog: (campaign, options) => {
      told.push(['open', campaign, options.resume]);
      return {
        progress: units.length ? { units } : null,
        slot: () => 0, admit: () => null,
        finished: entry => told.push(['finished', entry.index, entry.status]),
        failedBefore: entry => told.push(['failedBefore', entry.index]),
        estimate: () => null,
        end: state => told.push(['end', state]),
      };
    },
    save: () => ({ id: 7 }),
    timers,
  });
  runner.subscribe((kind, detail) => events.push([kind, kind === 'line' ? detail.status : undefined]));
  return { runner, timers, posted, told, events };
}

const reply = (token, url) => ({ reply: JSON.stringify({ data: { taoToken: token, shortLinkUrl: url } }) });
const targets = [{ kind: 'qq', name: 'A' }, { kind: 'wx', name: 'B' }];

test('a new broadcast links its items, keeps the campaign and delivers each message in turn', async () => {
  const { runner, posted, told } = setup({ links: { 1: reply('￥T1￥', 'https://s/1') } });
  const items = [{ id: 1, title: '茶' }, { id: 2, title: '壶' }];
  const ended = runner.nextEnded();
  const queue = await runner.startNew({ items, targets, template: '{title} {taoToken}', pacing: {} });
  assert.equal(runner.campaign, 7);
  assert.deepEqual(posted, ['qq:A:茶 ￥T1￥']);
  // Item 2 had no link: not sent, and logged as failed before any delivery.
  assert.deepEqual(told.slice(0, 2), [['linked', 1, '￥T1￥'], ['open', 7, false]]);
  assert.equal(runner.completed('qq', readCompletion({ ok: true })), true);
  runner.completed('wx', readCompletion({ ok: true }));
  assert.equal(await ended, queue);
  assert.equal(queue.state, 'done');
  assert.deepEqual(queue.entries.map(e => e.status), ['landed', 'landed']);
  assert.equal(runner.campaign, null);
  assert.deepEqual(told.at(-1), ['end', 'done']);
  assert.equal(runner.busy, false);
});

test('an item without its link fails its entries up front; none at all starts nothing', async () => {
  const { runner, told, events } = setup();
  const campaign = { id: 3, name: '晚间', template: '{shortUrl}', items: [{ id: 9, title: '壶' }], targets };
  const queue = await runner.run(campaign);
  assert.deepEqual(queue.entries.map(e => [e.status, e.title]), [['failed', '没有转链：转链没有回应'], ['failed', '没有转链：转链没有回应']]);
  assert.deepEqual(told.filter(t => t[0] === 'failedBefore'), [['failedBefore', 0], ['failedBefore', 1]]);
  assert.equal(queue.state, 'done');
  assert.equal(await runner.startNew({ items: [{ id: 9, title: '壶' }], targets, template: '{shortUrl}' }), null);
  assert.ok(events.some(([kind]) => kind === 'notice'));
});

test('a delivery with no completion call in time fails and pauses; a resumed run skips what was done', async () => {
  const { runner, timers, posted } = setup({ units: ['sent', null] });
  const queue = await runner.run({ id: 4, template: '{title}', items: [{ id: 1, title: '茶' }], targets }, { resume: true });
  // The first target got it before the program was closed.
  assert.deepEqual(posted, ['wx:B:茶']);
  timers.advance(ANSWER_TIMEOUT_MS);
  assert.equal(queue.state, 'paused');
  assert.deepEqual(queue.entries.map(e => e.status), ['landed', 'failed']);
});

test('only one broadcast at a time', async () => {
  const { runner } = setup();
  const campaign = { id: 5, template: '{title}', items: [{ id: 1, title: '茶' }], targets };
  const first = runner.run(campaign);
  assert.equal(await runner.run(campaign), null);
  assert.ok(await first);
  assert.equal(await runner.run(campaign), null);
});

test('the pacing form: whole numbers, the shortest gap not above the longest, quiet hours', () => {
  const form = { minGap: '8', maxGap: '20', perHour: '0', guard: '24' };
  const cases = [
    [form, { ok: true, settings: { pacing: { minGap: 8, maxGap: 20, perHour: 0 }, guardHours: 24 } }],
    [{ ...form, quietOn: true, quietStart: '22:00', quietEnd: '' },
      { ok: true, settings: { pacing: { minGap: 8, maxGap: 20, perHour: 0, quiet: { start: '22:00', end: '07:30' } }, guardHours: 24 } }],
    [{ ...form, minGap: '30' }, { ok: false, problem: '最短间隔不能大于最长间隔。' }],
    [{ ...form, maxGap: '' }, { ok: false, problem: '请填写不小于 0 的整数。' }],
    [{ ...form, perHour: '1.5' }, { ok: false, problem: '请填写不小于 0 的整数。' }],
    [{ ...form, guard: '-1' }, { ok: false, problem: '请填写不小于 0 的整数。' }],
    [{ ...form, maxGap: '86401' }, { ok: false, problem: '请填写不小于 0 的整数。' }],
  ];
  for (const [input, expected] of cases) assert.deepEqual(readPacingForm(input), expected, JSON.stringify(input));
});

test('the store decides the wait; the page draws the plain gap only without an answer', () => {
  const pacing = { minGap: 8, maxGap: 20 };
  // The hourly cap or quiet hours may make the store's wait far longer.
  assert.equal(waitBefore({ wait: 3600 }, pacing, false, () => 0), 3600000);
  assert.equal(waitBefore({ wait: -2 }, pacing, false), 0);
  assert.equal(waitBefore({ error: '本地记录不可用' }, pacing, false, () => 0.5), 14000);
  assert.equal(waitBefore(null, pacing, true, () => 0.5), 0);
  assert.equal(waitBefore(null, null, false), 0);
});

test('link answers explained, and clock texts', () => {
  assert.equal(explainLinkAnswer({ timeout: true }).action, 'account');
  assert.equal(explainLinkAnswer({ notPosted: true }).code, 'bridge');
  assert.equal(explainLinkAnswer(reply('￥A￥', 'u')).link.taoToken, '￥A￥');
  const at = new Date(2026, 0, 2, 3, 4, 5);
  assert.equal(timeOfDay(at), '03:04:05');
  assert.equal(fieldDateTime(at.getTime()), '2026-01-02T03:04:05');
  assert.equal(clockText(at.getTime() / 1000, new Date(2026, 5, 1)), '01-02 03:04');
  assert.equal(clockText(at.getTime() / 1000, new Date(2027, 5, 1)), '2026-01-02 03:04');
});
