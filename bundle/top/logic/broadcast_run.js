// One broadcast at a time: the promotion links its items need first, then
// its queue, logged by the store, with a time-out on each completion call.
// The 群发 tab draws from its events; the demo tour drives it the same way.
// No DOM here: the program's commands, the store's log and the timers are
// handed in.
//
// Events (subscribe(listener) → listener(kind, detail)):
//   'linking'  { item, index, total }    a link is being asked for
//   'line'     { text, status, detail }  a line for the send log
//   'notice'   { text, tone }            a short message for the user
//   'entry'    entry                     an entry changed
//   'state'    queue                     the queue changed state
//   'ended'    queue                     the run is over (done or stopped)
import { BroadcastQueue, broadcastJobs } from './queue.js';
import { fillTemplate, needsLink } from './items.js';
import { earlierStatus } from './plans.js';
import { explainLinkAnswer } from './links.js';

// A QQ delivery takes about five seconds, a WeChat one about three.
export const ANSWER_TIMEOUT_MS = 30000;

const defaultTimers = {
  set: (run, ms) => setTimeout(run, ms),
  clear: id => clearTimeout(id),
  now: () => Date.now(),
};

export const isDuplicate = entry => entry.status === 'skipped' && entry.reason === 'duplicate';
const ended = queue => ['done', 'stopped'].includes(queue?.state);

export class BroadcastRunner {
  // requestLink(itemId) → Promise of the link answer; linked(item, links)
  // keeps links that came; deliver(job) → whether the command was posted;
  // openLog(campaignId, { resume, force, pacing }) → the store's log of the
  // run; save(items, targets, template, options) → { id } or { error }.
  constructor({ requestLink, linked = () => {}, deliver, openLog, save = () => ({ error: '' }), timers = defaultTimers }) {
    Object.assign(this, { requestLink, linked, deliver, openLog, save, timers });
    this.listeners = new Set();
    this.queue = null;
    this.log = null;
    this.campaign = null;
    this.preparing = false;
    this.answerTimer = null;
  }

  subscribe(listener) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  emit(kind, detail) {
    for (const listener of this.listeners) listener(kind, detail);
  }

  get busy() { return this.preparing || Boolean(this.queue?.busy); }

  // When the run would end with `remaining` deliveries to go (Unix seconds).
  estimate(remaining) { return this.log?.estimate(remaining) ?? null; }

  // Gives the items the template needs links for their links first; answers
  // each item with why it has none (null when it is ready).
  async withLinks(items, template) {
    const ready = [];
    for (const [index, item] of items.entries()) {
      if (!needsLink(template, item)) { ready.push({ item, problem: null }); continue; }
      this.emit('linking', { item, index, total: items.length });
      const answer = explainLinkAnswer(await this.requestLink(item.id));
      if (answer.ok) {
        const links = { taoToken: answer.link.taoToken, shortUrl: answer.link.shortUrl };
        this.linked(item, links);
        ready.push({ item: { ...item, ...links }, problem: null });
      } else {
        this.emit('line', { text: `「${item.title}」没有转链，不发送`, status: 'failed', detail: `${answer.title}。${answer.next}` });
        ready.push({ item, problem: `没有转链：${answer.title}` });
      }
    }
    return ready;
  }

  async prepared(items, template) {
    this.preparing = true;
    try {
      return await this.withLinks(items, template);
    } finally {
      this.preparing = false;
    }
  }

  // 开始群发: items, targets and template chosen now, kept as a campaign
  // when the store takes it, and sent at once. Answers the queue, or null.
  async startNew({ items, targets, template, pacing, force = false, storeAvailable = true }) {
    if (this.busy) return null;
    const ready = (await this.prepared(items, template)).filter(p => !p.problem).map(p => p.item);
    if (!ready.length) {
      this.emit('notice', { text: '没有可发送的商品', tone: 'bad' });
      this.emit('state', this.queue);
      return null;
    }
    let id = null;
    if (storeAvailable) {
      const saved = this.save(ready, targets, template, { pacing });
      if (Number.isInteger(saved.id)) id = saved.id;
      else this.emit('notice', { text: `本地记录不可用（${saved.error}），这次群发不记录，也不做重复保护`, tone: 'bad' });
    }
    return this.run({ id, name: '', template, items: ready, targets, pacing }, { force });
  }

  // Runs a campaign: a new run, or the unfinished one resumed from the first
  // delivery that did not happen. Plans run through here too.
  async run(campaign, { resume = false, force = false, pacing = null } = {}) {
    if (this.busy) return null;
    const prepared = await this.prepared(campaign.items, campaign.template);
    if (this.busy) return null;
    const log = this.openLog(campaign.id, { resume, force, pacing: campaign.pacing ?? pacing });
    const units = log.progress?.units ?? [];
    const perItem = campaign.targets.length;
    const jobs = broadcastJobs(prepared.map(p => p.item), campaign.targets, item => fillTemplate(campaign.template, item));
    jobs.forEach((job, index) => {
      job.index = index;
      const earlier = earlierStatus(units[index]);
      const problem = prepared[Math.floor(index / perItem)].problem;
      if (earlier) Object.assign(job, earlier);
      else if (problem) {
        Object.assign(job, { status: 'failed', title: problem, next: '请到「账号」页确认推广位已就绪。' });
        log.failedBefore(job);
      }
    });
    this.log = log;
    this.campaign = campaign.id;
    const queue = new BroadcastQueue(jobs, {
      deliver: job => this.deliver(job),
      onChange: (kind, subject) => this.changed(queue, kind, subject),
      slot: log.slot, admit: log.admit, timers: this.timers,
    });
    this.queue = queue;
    const before = queue.progress.finished;
    this.emit('line', {
      text: `${resume ? '继续' : '开始'}${campaign.name ? `「${campaign.name}」` : '群发'}：${prepared.length} 件商品，${perItem} 个目标${before ? `，${before} 条上次已处理` : ''}`,
      status: 'waiting',
    });
    queue.start();
    return queue;
  }

  changed(queue, kind, subject) {
    if (queue !== this.queue) return;
    if (kind === 'entry') {
      const entry = subject;
      this.timers.clear(this.answerTimer);
      this.answerTimer = null;
      if (entry.status === 'sending') this.answerTimer = this.timers.set(() => queue.timeout(), ANSWER_TIMEOUT_MS);
      else {
        this.log.finished(entry);
        this.emit('line', {
          text: `${entry.kind === 'qq' ? 'QQ群' : '微信'}「${entry.target}」· ${entry.item.title}`,
          status: isDuplicate(entry) ? 'duplicate' : entry.status,
          detail: entry.title ? `${entry.title}。${entry.next}` : '',
        });
      }
      this.emit('entry', entry);
      return;
    }
    if (ended(subject)) {
      this.log.end(subject.state);
      this.campaign = null;
      this.emit('state', subject);
      this.emit('ended', subject);
      return;
    }
    this.emit('state', subject);
  }

  // qqcomplate() / wxcomplate(): the completion of the delivery under way.
  completed(kind, completion) {
    return this.queue?.complete(kind, completion) ?? false;
  }

  // The next run that ends after this call (with its queue), for those that
  // wait on a run they started by the page's own buttons.
  nextEnded() {
    return new Promise(resolve => {
      const stop = this.subscribe((kind, queue) => {
        if (kind === 'ended') { stop(); resolve(queue); }
      });
    });
  }

  // The next run that starts after this call.
  nextStarted() {
    const before = this.queue;
    return new Promise(resolve => {
      const stop = this.subscribe(() => {
        if (this.queue && this.queue !== before) { stop(); resolve(this.queue); }
      });
    });
  }
}
