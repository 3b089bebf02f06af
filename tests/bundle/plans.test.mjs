import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseDailyTimes, takeDue, soonestRun, earlierStatus, resumeSummary, describePacing } from '../../bundle/top/logic/plans.js';

test('daily times as users type them', () => {
  const cases = [
    ['9:00, 20:30', ['09:00', '20:30']],
    ['20:30；09:00 9:00', ['09:00', '20:30']],
    ['21：05、7:5', null],
    ['24:00', null],
    ['12:60', null],
    ['', null],
    ['noon', null],
  ];
  for (const [text, times] of cases) assert.deepEqual(parseDailyTimes(text), times, text);
});

test('plans run once at the time waited for', () => {
  const plans = [{ id: 1, nextRun: 200 }, { id: 2, nextRun: 150 }, { id: 3, nextRun: null }];
  assert.equal(soonestRun(plans), 150);
  assert.equal(soonestRun([{ id: 3, nextRun: null }]), null);
  const expected = new Map([[1, 100], [2, 150]]);
  const taken = new Map();
  assert.deepEqual(takeDue(plans, expected, taken, 120).map(p => p.id), [1]);
  assert.deepEqual(takeDue(plans, expected, taken, 150).map(p => p.id), [2]);
  // The store still names 150 as plan 2's next run: it is not run again.
  assert.deepEqual(takeDue(plans, new Map([[2, 150]]), taken, 151), []);
  assert.deepEqual(takeDue(plans, new Map([[2, 86550]]), taken, 86550).map(p => p.id), [2]);
  assert.deepEqual(takeDue(plans, new Map(), taken, 1e12), []);
});

test('an interrupted run: what got the message and where it goes on', () => {
  const campaign = { unfinished: { total: 5, resumeAt: 3, units: ['sent', 'skipped', 'started', null, null] } };
  assert.deepEqual(resumeSummary(campaign), { total: 5, sent: 1, failed: 0, skipped: 1, unknown: 1, left: 2, resumeAt: 3 });
  assert.deepEqual(['sent', 'failed', 'skipped', 'started', null].map(o => earlierStatus(o)?.status ?? null),
    ['landed', 'failed', 'skipped', 'sent', null]);
  assert.equal(describePacing({ minGap: 8, maxGap: 20, perHour: 30, quiet: { start: '23:00', end: '07:30' } }),
    '间隔 8–20 秒，每小时最多 30 条，23:00–07:30 不发送');
});
