import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BroadcastQueue, broadcastJobs } from '../../bundle/top/logic/queue.js';
import { readCompletion } from '../../bundle/top/logic/completion.js';

// A queue over the given targets whose deliveries are recorded, with a
// switch to refuse posting.
function setup(targets, { refuse = [] } = {}) {
  const posted = [];
  const jobs = targets.map(([kind, target]) => ({ kind, target, text: `hi ${target}` }));
  const queue = new BroadcastQueue(jobs, {
    deliver: job => {
      if (refuse.includes(job.target)) return false;
      posted.push(`${job.kind}:${job.target}`);
      return true;
    },
  });
  const statuses = () => queue.entries.map(e => e.status);
  return { queue, posted, statuses };
}

test('one delivery at a time, the next only after the completion call', () => {
  const { queue, posted, statuses } = setup([['qq', 'A'], ['qq', 'B'], ['wx', 'C']]);
  queue.start();
  assert.deepEqual(posted, ['qq:A']);
  // A WeChat completion while a QQ delivery is under way belongs to nothing.
  assert.equal(queue.complete('wx', readCompletion()), false);
  assert.deepEqual(posted, ['qq:A']);
  queue.complete('qq', readCompletion({ ok: true }));
  assert.deepEqual(posted, ['qq:A', 'qq:B']);
  queue.complete('qq', readCompletion());
  assert.deepEqual(posted, ['qq:A', 'qq:B', 'wx:C']);
  queue.complete('wx', readCompletion('{"ok":true}'));
  assert.deepEqual(statuses(), ['landed', 'sent', 'landed']);
  assert.equal(queue.state, 'done');
  // A stray completion after the end changes nothing.
  assert.equal(queue.complete('qq', readCompletion({ ok: true })), false);
  assert.deepEqual(queue.progress, { finished: 3, total: 3, landed: 2, sent: 1, failed: 0, skipped: 0 });
});

test('a failed delivery is logged with its reason and the queue goes on', () => {
  const { queue, posted, statuses } = setup([['qq', 'A'], ['qq', 'B']]);
  queue.start();
  queue.complete('qq', readCompletion({ ok: false, reason: 'no-window' }));
  assert.deepEqual(posted, ['qq:A', 'qq:B']);
  assert.equal(queue.entries[0].title, '没有找到聊天窗口');
  assert.match(queue.entries[0].next, /快捷方式/);
  queue.complete('qq', readCompletion({ ok: true }));
  assert.deepEqual(statuses(), ['failed', 'landed']);
  assert.equal(queue.state, 'done');
});

test('a command that cannot be posted fails its entry without waiting', () => {
  const { queue, posted, statuses } = setup([['qq', 'A'], ['wx', 'B'], ['qq', 'C']], { refuse: ['A', 'B'] });
  queue.start();
  assert.deepEqual(posted, ['qq:C']);
  assert.deepEqual(statuses(), ['failed', 'failed', 'sending']);
  queue.complete('qq', readCompletion({ ok: true }));
  assert.equal(queue.state, 'done');
});

test('pause waits for the delivery under way, resume goes on', () => {
  const { queue, posted, statuses } = setup([['qq', 'A'], ['qq', 'B'], ['qq', 'C']]);
  queue.start();
  queue.pause();
  assert.equal(queue.state, 'pausing');
  queue.complete('qq', readCompletion({ ok: true }));
  assert.equal(queue.state, 'paused');
  assert.deepEqual(posted, ['qq:A']);
  assert.equal(queue.pause(), false);
  queue.resume();
  assert.deepEqual(posted, ['qq:A', 'qq:B']);
  // Resuming before the pause took effect simply keeps going.
  queue.pause();
  queue.resume();
  queue.complete('qq', readCompletion({ ok: true }));
  assert.deepEqual(posted, ['qq:A', 'qq:B', 'qq:C']);
  queue.complete('qq', readCompletion({ ok: true }));
  assert.deepEqual(statuses(), ['landed', 'landed', 'landed']);
  assert.equal(queue.state, 'done');
});

test('stop lets the delivery under way finish and skips the rest', () => {
  const { queue, posted, statuses } = setup([['qq', 'A'], ['wx', 'B'], ['wx', 'C']]);
  queue.start();
  queue.stop();
  assert.equal(queue.state, 'stopping');
  queue.complete('qq', readCompletion({ ok: false, reason: 'not-focused' }));
  assert.equal(queue.state, 'stopped');
  assert.deepEqual(posted, ['qq:A']);
  assert.deepEqual(statuses(), ['failed', 'skipped', 'skipped']);
  assert.equal(queue.resume(), false);
  assert.equal(queue.start(), false);
  // Stopping a paused queue ends it at once.
  const other = setup([['qq', 'A'], ['qq', 'B']]);
  other.queue.start();
  other.queue.pause();
  other.queue.complete('qq', readCompletion());
  other.queue.stop();
  assert.equal(other.queue.state, 'stopped');
  assert.deepEqual(other.statuses(), ['sent', 'skipped']);
});

test('no completion in time fails the entry and pauses; a late call is ignored', () => {
  const { queue, posted, statuses } = setup([['qq', 'A'], ['qq', 'B']]);
  queue.start();
  queue.timeout();
  assert.equal(queue.state, 'paused');
  assert.deepEqual(statuses(), ['failed', 'waiting']);
  assert.equal(queue.complete('qq', readCompletion({ ok: true })), false);
  assert.deepEqual(statuses(), ['failed', 'waiting']);
  queue.resume();
  assert.deepEqual(posted, ['qq:A', 'qq:B']);
});

test('completion outcomes as the page receives them', () => {
  const cases = [
    [[], 'sent'],
    [[undefined], 'sent'],
    [[{ ok: true }], 'landed'],
    [['{"ok":true}'], 'landed'],
    [[{ ok: false, reason: 'no-shortcut' }], 'failed'],
    [['{"ok":false,"reason":"no-window"}'], 'failed'],
    [[{ ok: false, reason: 'mystery' }], 'failed'],
    [['not json'], 'sent'],
  ];
  for (const [args, status] of cases) assert.equal(readCompletion(...args).status, status, JSON.stringify(args));
  assert.equal(readCompletion({ ok: false, reason: 'no-shortcut' }).title, '群快捷方式不存在');
  assert.match(readCompletion({ ok: false, reason: 'mystery' }).title, /mystery/);
  assert.equal(readCompletion({ ok: false, reason: 'covered' }).title, '聊天窗口的输入框被其他窗口挡住');
});

test('jobs go item by item to every target', () => {
  const jobs = broadcastJobs([{ title: 'x' }, { title: 'y' }],
    [{ kind: 'qq', name: 'A' }, { kind: 'wx', name: 'B' }], item => item.title);
  assert.deepEqual(jobs.map(j => `${j.kind}:${j.target}:${j.text}`), ['qq:A:x', 'wx:B:x', 'qq:A:y', 'wx:B:y']);
});

// Timers the test moves by hand.
function fakeTimers() {
  let now = 0;
  let due = [];
  return {
    set: (run, ms) => { const id = Symbol('timer'); due.push({ id, at: now + ms, run }); return id; },
    clear: id => { due = due.filter(t => t.id !== id); },
    now: () => now,
    pending: () => due.length,
    advance(ms) {
      now += ms;
      for (const timer of due.filter(t => t.at <= now)) {
        due = due.filter(t => t !== timer);
        timer.run();
      }
    },
  };
}

// A paced queue: slot() asks for the given gaps in turn (the first answer
// for the first delivery), admit() passes over the targets in `duplicates`.
function paced(targets, { gaps = [], duplicates = [], statuses: earlier = [] } = {}) {
  const timers = fakeTimers();
  const posted = [];
  const asked = [];
  const jobs = targets.map(([kind, target], i) => ({ kind, target, text: target, ...(earlier[i] ? { status: earlier[i] } : {}) }));
  const queue = new BroadcastQueue(jobs, {
    deliver: job => { posted.push(job.target); return true; },
    slot: (entry, { first }) => { asked.push(first); return gaps.shift() ?? 0; },
    admit: entry => duplicates.includes(entry.target) ? { skip: 'duplicate', title: '重复' } : null,
    timers,
  });
  return { queue, timers, posted, asked, statuses: () => queue.entries.map(e => e.status) };
}

test('each delivery waits for its gap; the first only for the cap and quiet hours', () => {
  const { queue, timers, posted, asked } = paced([['qq', 'A'], ['qq', 'B'], ['wx', 'C']], { gaps: [0, 8000, 12000] });
  queue.start();
  assert.deepEqual(posted, ['A']);
  queue.complete('qq', readCompletion({ ok: true }));
  assert.deepEqual(posted, ['A']);
  assert.equal(queue.pending.entry.target, 'B');
  assert.equal(queue.pending.until, 8000);
  timers.advance(7999);
  assert.deepEqual(posted, ['A']);
  timers.advance(1);
  assert.deepEqual(posted, ['A', 'B']);
  queue.complete('qq', readCompletion({ ok: true }));
  timers.advance(12000);
  queue.complete('wx', readCompletion({ ok: true }));
  assert.deepEqual(posted, ['A', 'B', 'C']);
  assert.deepEqual(asked, [true, false, false]);
  assert.equal(queue.state, 'done');
});

test('pause and stop cut a gap short; after a pause the gap starts again', () => {
  const { queue, timers, posted } = paced([['qq', 'A'], ['qq', 'B'], ['qq', 'C']], { gaps: [0, 5000, 5000, 5000] });
  queue.start();
  queue.complete('qq', readCompletion({ ok: true }));
  timers.advance(3000);
  assert.equal(queue.pause(), true);
  assert.equal(queue.state, 'paused');
  assert.equal(timers.pending(), 0);
  timers.advance(60000);
  assert.deepEqual(posted, ['A']);
  queue.resume();
  assert.deepEqual(posted, ['A']);
  timers.advance(5000);
  assert.deepEqual(posted, ['A', 'B']);
  queue.complete('qq', readCompletion({ ok: true }));
  assert.ok(queue.pending);
  queue.stop();
  assert.equal(queue.state, 'stopped');
  assert.equal(timers.pending(), 0);
  assert.deepEqual(queue.entries.map(e => e.status), ['landed', 'landed', 'skipped']);
});

test('the duplicate guard passes entries over without a delivery or a gap', () => {
  const { queue, timers, posted, statuses } = paced([['qq', 'A'], ['qq', 'B'], ['qq', 'C'], ['qq', 'D']],
    { gaps: [0, 4000, 4000], duplicates: ['B', 'C'] });
  queue.start();
  queue.complete('qq', readCompletion({ ok: true }));
  timers.advance(4000);
  // B and C are skipped after the one gap; D goes at once.
  assert.deepEqual(posted, ['A', 'D']);
  assert.deepEqual(statuses(), ['landed', 'skipped', 'skipped', 'sending']);
  assert.equal(queue.entries[1].reason, 'duplicate');
  queue.complete('qq', readCompletion({ ok: false, reason: 'no-window' }));
  assert.equal(queue.entries[3].reason, 'no-window');
  assert.deepEqual(queue.progress, { finished: 4, total: 4, landed: 1, sent: 0, failed: 1, skipped: 2 });
});

test('a resumed run delivers only the entries not done before', () => {
  const { queue, posted, statuses } = paced([['qq', 'A'], ['qq', 'B'], ['wx', 'C']], { statuses: ['landed', 'sent'] });
  assert.deepEqual(queue.progress.finished, 2);
  queue.start();
  assert.deepEqual(posted, ['C']);
  assert.equal(queue.entries[0].earlier, true);
  queue.complete('wx', readCompletion({ ok: true }));
  assert.deepEqual(statuses(), ['landed', 'sent', 'landed']);
  assert.equal(queue.state, 'done');
});
