// Converting pasted deal messages: short links followed to their items, each
// item's own promotion link asked for once, the item's facts looked up, and
// the message rewritten. No DOM here: the tab and the tests hand in how each
// step is done.
import { findDealLinks, rewriteDeal } from './deals.js';

// How many promotion links are asked for at once.
const PARALLEL_LINKS = 4;
// Answers that every further item would get too (signed out, the ad zone
// not ready, the platform refusing the account): the run stops at the first.
const STOPS_THE_RUN = new Set(['timeout', 'bridge', 'nck', 'ndk', 'ntk']);

// deps:
//   resolveShorts(urls, onEach) → Promise<Map url → { itemId } | { reason }>,
//     onEach() after each answer
//   requestLink(itemId) → Promise<{ ok, link } | { ok:false, title, next }>
//   itemInfo(itemId) → Promise<item | null> (title, price, coupon, commission, rate, pic)
//   cancelResolve() stops the short links under way
// A run converts messages in order; cancel() stops it between steps.
export class DealConversion {
  constructor(deps) {
    this.deps = deps;
    this.cancelled = false;
    this.conversions = new Map(); // item id → { ok, shortUrl, taoToken, reason, next }
    this.items = new Map();       // item id → item facts, when the platform gave them
    this.resolved = new Map();    // short url → { itemId } | { reason }
    this.stopped = null;          // the answer that stopped the run, if one did
  }

  cancel() {
    this.cancelled = true;
    this.deps.cancelResolve?.();
  }

  // messages: texts. onProgress({ phase: 'resolve'|'convert', done, total,
  // message, of }) as each short link or item is done.
  // Answers one { text, findings, cancelled? } per message begun.
  async run(messages, { extraHosts = [], onProgress = () => {} } = {}) {
    const results = [];
    for (const [index, text] of messages.entries()) {
      if (this.cancelled) break;
      const where = { message: index + 1, of: messages.length };
      const findings = findDealLinks(text, { extraHosts });
      const shorts = [...new Set(findings.filter(f => f.kind === 'short' && !this.resolved.has(f.text)).map(f => f.text))];
      if (shorts.length) {
        let done = 0;
        onProgress({ phase: 'resolve', done, total: shorts.length, ...where });
        const answers = await this.deps.resolveShorts(shorts, () => onProgress({ phase: 'resolve', done: ++done, total: shorts.length, ...where }));
        // A link cut off by a cancel is asked again next time.
        for (const url of shorts) if (answers.get(url)?.itemId || (answers.has(url) && !this.cancelled)) this.resolved.set(url, answers.get(url));
      }
      for (const finding of findings.filter(f => f.kind === 'short')) {
        const answer = this.resolved.get(finding.text);
        if (answer?.itemId) finding.id = answer.itemId;
        else finding.reason = answer?.reason || (this.cancelled ? '已取消' : '短链接没有解析出商品');
      }
      const ids = [...new Set(findings.filter(f => f.id).map(f => f.id))].filter(id => !this.conversions.has(id));
      let done = 0;
      onProgress({ phase: 'convert', done, total: ids.length, ...where });
      await this.convertItems(ids, () => onProgress({ phase: 'convert', done: ++done, total: ids.length, ...where }));
      results.push(this.cancelled ? { text, findings, cancelled: true } : { text, findings });
    }
    return results;
  }

  async convertItems(ids, step) {
    const queue = [...ids];
    const worker = async () => {
      while (queue.length && !this.cancelled) {
        const id = queue.shift();
        const [answer, info] = await Promise.all([this.deps.requestLink(id), this.deps.itemInfo(id)]);
        if (info) this.items.set(id, info);
        if (!answer.ok && STOPS_THE_RUN.has(answer.code)) {
          // Asked again on the next run.
          this.stopped ??= answer;
          this.cancel();
          return;
        }
        this.conversions.set(id, answer.ok
          ? { ok: true, shortUrl: answer.link.shortUrl, taoToken: answer.link.taoToken }
          : { ok: false, reason: answer.title, next: answer.next });
        step();
      }
    };
    await Promise.all(Array.from({ length: Math.min(PARALLEL_LINKS, queue.length) }, worker));
  }

  // The message as it would go out, with its marks (see rewriteDeal).
  rewrite(result, options) {
    return rewriteDeal(result.text, result.findings, this.conversions, options);
  }
}

// What the user earns for the items of one message: the sum of the
// commissions the platform named, and how many items had none.
export function dealEarnings(findings, items, drop = new Set()) {
  const ids = [...new Set(findings.filter(f => f.id && !drop.has(f.id)).map(f => f.id))];
  let total = 0;
  let unknown = 0;
  for (const id of ids) {
    const value = Number(items.get(id)?.commission);
    if (Number.isFinite(value) && items.get(id)?.commission !== '') total += value;
    else unknown += 1;
  }
  return { total: Math.round(total * 100) / 100, unknown };
}
