// The broadcast queue: one delivery at a time, the next only after the
// completion call of the one before and after the pacing gap. Pause and stop
// take effect between deliveries (a gap is cut short), since a delivery
// under way cannot be called back.
//
// States: ready → running ⇄ pausing/paused → done | stopping → stopped.
// Entries: waiting → sending → landed | sent (not confirmed) | failed;
// skipped when the duplicate guard passes them over or the queue stops
// before them. Entries may start finished (a run resumed after the program
// was closed): those are kept as they are.

const defaultTimers = {
  set: (run, ms) => setTimeout(run, ms),
  clear: id => clearTimeout(id),
  now: () => Date.now(),
};

export class BroadcastQueue {
  // jobs: [{ kind: 'qq'|'wx', target, text, ... }]; deliver(job) puts the
  // text on the clipboard, posts the command and answers whether it was posted.
  //
  // slot(entry, { first }) answers how many milliseconds to wait before the
  // entry (the pacing gap, the hourly cap, quiet hours); first is true until
  // something was delivered. admit(entry) answers null to deliver it, or
  // { skip, title, next } to pass it over (the duplicate guard).
  constructor(jobs, { deliver, onChange = () => {}, slot = () => 0, admit = () => null, timers = defaultTimers }) {
    this.entries = jobs.map((job, index) => ({
      title: '', next: '', ...job, index: job.index ?? index, status: job.status ?? 'waiting', earlier: Boolean(job.status),
    }));
    this.state = 'ready';
    this.current = null;
    this.deliver = deliver;
    this.onChange = onChange;
    this.slot = slot;
    this.admit = admit;
    this.timers = timers;
    // The gap before the next delivery: owed after each delivery.
    this.gapOwed = true;
    this.deliveredAny = false;
    // While a gap runs: { entry, until } (milliseconds on timers.now()).
    this.pending = null;
    this.pendingTimer = null;
  }

  get progress() {
    const finished = this.entries.filter(e => !['waiting', 'sending'].includes(e.status)).length;
    const count = status => this.entries.filter(e => e.status === status).length;
    return {
      finished, total: this.entries.length,
      landed: count('landed'), sent: count('sent'), failed: count('failed'), skipped: count('skipped'),
    };
  }

  get busy() { return ['running', 'pausing', 'stopping'].includes(this.state); }

  start() {
    if (this.state !== 'ready') return false;
    this.setState('running');
    this.advance();
    return true;
  }

  pause() {
    if (this.state !== 'running') return false;
    // The gap starts again after a pause: the accounts rest at least as long.
    if (this.cancelPending()) this.gapOwed = true;
    this.setState(this.current ? 'pausing' : 'paused');
    return true;
  }

  resume() {
    if (this.state === 'pausing') { this.setState('running'); return true; }
    if (this.state !== 'paused') return false;
    this.setState('running');
    this.advance();
    return true;
  }

  stop() {
    if (!['running', 'pausing', 'paused'].includes(this.state)) return false;
    this.cancelPending();
    if (this.current) { this.setState('stopping'); return true; }
    this.finishStopped();
    return true;
  }

  // The completion call for a delivery of `kind`. One that arrives with no
  // delivery of that kind under way belongs to no entry and is ignored.
  complete(kind, outcome) {
    const entry = this.current;
    if (!entry || entry.kind !== kind) return false;
    this.current = null;
    entry.status = outcome.status;
    entry.reason = outcome.reason ?? '';
    entry.title = outcome.title ?? '';
    entry.next = outcome.next ?? '';
    this.onChange('entry', entry);
    this.advance();
    return true;
  }

  // No completion call in time: the entry failed, and the queue waits for
  // the user, since a late call could not be told apart from the next one's.
  timeout() {
    const entry = this.current;
    if (!entry) return false;
    this.current = null;
    entry.status = 'failed';
    entry.title = '等待发送结果超时';
    entry.next = '请查看聊天窗口是否已发出，再决定继续或停止。';
    this.onChange('entry', entry);
    if (this.state === 'stopping') this.finishStopped();
    else this.setState('paused');
    return true;
  }

  advance() {
    while (!this.current && !this.pending) {
      if (this.state === 'pausing') return this.setState('paused');
      if (this.state === 'stopping') return this.finishStopped();
      if (this.state !== 'running') return;
      const entry = this.entries.find(e => e.status === 'waiting');
      if (!entry) return this.setState('done');
      if (this.gapOwed && this.wait(entry)) return;
      this.gapOwed = false;
      const verdict = this.admit(entry);
      if (verdict?.skip) {
        Object.assign(entry, { status: 'skipped', reason: verdict.skip, title: verdict.title ?? '', next: verdict.next ?? '' });
        this.onChange('entry', entry);
        continue;
      }
      this.send(entry);
    }
  }

  // Starts the gap before the entry; false when there is none to wait.
  wait(entry) {
    let ms = 0;
    try {
      ms = Number(this.slot(entry, { first: !this.deliveredAny })) || 0;
    } catch {
      ms = 0;
    }
    if (ms <= 0) return false;
    this.pending = { entry, until: this.timers.now() + ms };
    this.pendingTimer = this.timers.set(() => {
      this.pending = null;
      this.pendingTimer = null;
      this.gapOwed = false;
      this.advance();
    }, ms);
    this.onChange('state', this);
    return true;
  }

  cancelPending() {
    if (!this.pending) return false;
    this.timers.clear(this.pendingTimer);
    this.pending = null;
    this.pendingTimer = null;
    return true;
  }

  send(entry) {
    entry.status = 'sending';
    this.current = entry;
    this.onChange('entry', entry);
    let posted = false;
    try {
      posted = this.deliver(entry) === true;
    } catch (error) {
      entry.title = String(error?.message ?? error);
    }
    if (posted) {
      this.deliveredAny = true;
      this.gapOwed = true;
    } else if (this.current === entry) {
      // Nothing reached a chat window: no gap is owed for it.
      this.current = null;
      entry.status = 'failed';
      entry.title ||= '没能把发送请求交给程序';
      entry.next = '请确认禾风淘客助手仍在运行后重试。';
      this.onChange('entry', entry);
    }
  }

  finishStopped() {
    for (const entry of this.entries)
      if (entry.status === 'waiting') {
        entry.status = 'skipped';
        this.onChange('entry', entry);
      }
    this.setState('stopped');
  }

  setState(state) {
    this.state = state;
    this.onChange('state', this);
  }
}

// The jobs of one broadcast: every item to every target, item by item.
export function broadcastJobs(items, targets, makeText) {
  const jobs = [];
  for (const item of items)
    for (const target of targets) jobs.push({ kind: target.kind, target: target.name, item, text: makeText(item) });
  return jobs;
}

// A QQ group list entry is a shortcut's file name; the delivery wants the
// group's name, the window title.
export function groupName(entry) {
  return String(entry).replace(/\.lnk$/i, '');
}
