import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PERIODS, periodLabel, periodRange } from '../../bundle/top/logic/report.js';
import { campaignLabels, itemText, itemTitles } from '../../bundle/top/logic/history.js';
import { campaignOf } from '../../bundle/top/logic/delivery_record.js';
import { debounce } from '../../bundle/top/logic/debounce.js';
import { fakeTimers } from './fake_timers.mjs';

test('report periods are labelled with the days the platform counts', () => {
  const now = new Date(2026, 11, 13, 9, 30);
  const cases = [
    [1, '昨天 12-12，1 天', 1],
    [7, '12-05 至 12-12，8 天', 8],
    [15, '11-27 至 12-12，16 天', 16],
    [30, '11-13 至 12-12，30 天', 30],
  ];
  for (const [days, label, count] of cases) {
    assert.equal(periodLabel(days, now), label, String(days));
    const range = periodRange(days, now);
    assert.equal(range.count, count);
    // The count is the calendar's: from and to inclusive.
    assert.equal(Math.round((range.to - range.from) / 86400000) + 1, count);
  }
  assert.deepEqual(PERIODS.map(p => p.days), [1, 7, 15, 30]);
  // Across the new year, and no label for a period the program does not know.
  assert.equal(periodLabel(7, new Date(2027, 0, 3)), '12-26 至 01-02，8 天');
  assert.equal(periodLabel(3, now), '');
});

test('the history shows item titles kept with their campaign', () => {
  const campaigns = [
    { id: 1, items: [{ id: '101', title: '云南普洱茶' }, { id: '102', title: '紫砂壶' }] },
    { id: 2, items: [{ id: '101', title: '普洱茶（新价）' }] },
    { id: 3, items: 'not a list' },
  ];
  const titles = itemTitles(campaigns);
  const cases = [
    [{ campaign: 1, item: '101' }, '云南普洱茶'],
    [{ campaign: 1, item: '102' }, '紫砂壶'],
    [{ campaign: 2, item: '101' }, '普洱茶（新价）'],
    // A campaign deleted since: the id is all there is.
    [{ campaign: 9, item: '555' }, '商品 555'],
  ];
  for (const [row, text] of cases) assert.equal(itemText(row, titles), text, JSON.stringify(row));
  assert.equal(itemTitles({ error: '本地记录不可用' }).size, 0);
});

test('two broadcasts started in the same minute have names that tell them apart', () => {
  const items = [{ id: 1, title: '云南普洱茶 357 克老树生饼茶特级' }, { id: 2, title: '紫砂壶' }];
  const first = campaignOf(items, [], '', { now: new Date(2026, 11, 13, 9, 39, 5) }).name;
  const second = campaignOf(items.slice(1), [], '', { now: new Date(2026, 11, 13, 9, 39, 40) }).name;
  assert.equal(first, '群发 2026-12-13 09:39:05 · 云南普洱茶 357 克老树生饼茶… 等 2 件');
  assert.equal(second, '群发 2026-12-13 09:39:40 · 紫砂壶');
  assert.equal(campaignOf(items, [], '', { name: '晚间推送' }).name, '晚间推送');
  // Names kept by earlier versions may repeat: the number tells them apart.
  const labels = campaignLabels([
    { campaign: 4, name: '群发 2026-12-13 09:39' }, { campaign: 5, name: '群发 2026-12-13 09:39' }, { campaign: 6, name: '晚间推送' },
  ]);
  assert.deepEqual(labels, { 4: '群发 2026-12-13 09:39（#4）', 5: '群发 2026-12-13 09:39（#5）', 6: '晚间推送' });
});

test('a burst of group folder notices reads the list a few times, the last soon after the burst', () => {
  const timers = fakeTimers();
  const reads = [];
  const notices = debounce(() => reads.push(timers.now()), { quietMs: 150, maxWaitMs: 1000, timers });
  // 10,000 notices over 0.4 s.
  for (let i = 0; i < 10000; i += 1) {
    notices.call();
    if (i % 25 === 24) timers.advance(1);
  }
  assert.equal(timers.now(), 400);
  assert.deepEqual(reads, []);
  timers.advance(150);
  assert.deepEqual(reads, [549]); // the last notice came at 399 ms
  assert.equal(notices.pending, false);
  // A burst longer than the longest wait still shows progress on the way.
  const long = [];
  const steady = debounce(() => long.push(timers.now()), { quietMs: 150, maxWaitMs: 1000, timers });
  const start = timers.now();
  for (let ms = 0; ms < 2500; ms += 10) { steady.call(); timers.advance(10); }
  timers.advance(150);
  assert.deepEqual(long.map(at => at - start), [1000, 2000, 2640]);
  // flush runs what waits at once, and only then.
  const flushed = [];
  const once = debounce(() => flushed.push(1), { quietMs: 150, timers });
  once.flush();
  once.call();
  once.flush();
  timers.advance(1000);
  assert.deepEqual(flushed, [1]);
});

test('a long target list draws only the rows in view and a few around them', async () => {
  const { visibleRows } = await import('../../bundle/top/logic/visible_rows.js');
  const cases = [
    // scrollTop, view, row, count → rows
    [[0, 170, 30, 10000], { start: 0, end: 12 }],
    [[3000, 170, 30, 10000], { start: 95, end: 112 }],
    [[299830, 170, 30, 10000], { start: 9989, end: 10000 }],
    [[0, 170, 30, 2], { start: 0, end: 2 }],
    [[0, 170, 30, 0], { start: 0, end: 0 }],
    // A list that shrank under a scrolled view still draws its end.
    [[9000, 170, 30, 20], { start: 15, end: 20 }],
    [[-40, 0, 30, 100], { start: 0, end: 7 }],
  ];
  for (const [args, rows] of cases) assert.deepEqual(visibleRows(...args), rows, JSON.stringify(args));
});
