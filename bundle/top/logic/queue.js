// The broadcast queue: one delivery at a time, the next only after the
// completion call of the one before. Pause and stop take effect between
// deliveries, since a delivery under way cannot be called back.
//
// States: ready → running ⇄ pausing/paused → done | stopping → stopped.
// Entries: waiting → sending → landed | sent (not confirmed) | failed;
// skipped when the queue stops before them.

export class BroadcastQueue {
  // jobs: [{ kind: 'qq'|'wx', target, text, ... }]; deliver(job) puts the
  // text on the clipboard, posts the command and answers whether it was posted.
  constructor(jobs, { deliver, onChange = () => {} }) {
    this.entries = jobs.map((job, index) => ({ ...job, index, status: 'waiting', title: '', next: '' }));
    this.state = 'ready';
    this.current = null;
    this.deliver = deliver;
    this.onChange = onChange;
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
    while (!this.current) {
      if (this.state === 'pausing') return this.setState('paused');
      if (this.state === 'stopping') return this.finishStopped();
      if (this.state !== 'running') return;
      const entry = this.entries.find(e => e.status === 'waiting');
      if (!entry) return this.setState('done');
      entry.status = 'sending';
      this.current = entry;
      this.onChange('entry', entry);
      let posted = false;
      try {
        posted = this.deliver(entry) === true;
      } catch (error) {
        entry.title = String(error?.message ?? error);
      }
      if (!posted && this.current === entry) {
        this.current = null;
        entry.status = 'failed';
        entry.title ||= '没能把发送请求交给程序';
        entry.next = '请确认禾风淘客助手仍在运行后重试。';
        this.onChange('entry', entry);
      }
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
