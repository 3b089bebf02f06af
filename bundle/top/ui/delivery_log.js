// A broadcast as the program's local store keeps it: a campaign and one run
// of it. The store paces the deliveries (the gap, the hourly cap, quiet
// hours), guards against sending an item to a group twice, and logs each
// delivery before its keys go out and after its completion call, so the
// history (记录) shows what was sent where and a run cut short can resume.
import { storeAvailable, storeCall } from './store.js';
import { campaignOf, digestOf, storeOutcome } from '../logic/delivery_record.js';
import { waitBefore } from '../logic/pacing.js';

// The guard's answer for a skipped entry, as the queue logs it.
const DUPLICATE = { skip: 'duplicate', title: '重复保护：这件商品不久前已发到这里', next: '要再发一次，请勾选「忽略重复保护」后重新开始。' };

// Adds a campaign; answers the store's reply ({ id } or { error }).
export function saveCampaign(items, targets, template, options) {
  return storeCall('addCampaign', campaignOf(items, targets, template, options));
}

// Starts (or resumes) a run of a saved campaign; answers the log, or one
// that does nothing when the store is not there, so the broadcast itself
// never depends on it.
export function openLog(campaignId, { resume = false, force = false, pacing = null } = {}) {
  const deliveries = new Map();
  let progress = null;
  if (storeAvailable() && Number.isInteger(campaignId)) {
    const answer = storeCall('startRun', { campaign: campaignId, resume });
    if (Number.isInteger(answer.run)) progress = answer;
  }
  let run = progress?.run ?? null;
  return {
    progress,
    // Milliseconds to wait before the entry, as the store decides: by the
    // campaign's pacing, or by this run's for a campaign it could not keep.
    slot(entry, { first }) {
      const answer = run !== null ? storeCall('nextSlot', { campaign: campaignId, first })
        : pacing ? storeCall('nextSlot', { pacing, first }) : null;
      return waitBefore(answer, pacing, first);
    },
    // Recorded just before its keys go out; the store's guard may skip it.
    admit(entry) {
      if (run === null) return null;
      const answer = storeCall('deliveryStart', { run, unit: entry.index, digest: digestOf(entry.text ?? ''), force });
      if (Number.isInteger(answer.delivery)) deliveries.set(entry.index, answer.delivery);
      return answer.skipped === 'duplicate' ? DUPLICATE : null;
    },
    finished(entry) {
      const delivery = deliveries.get(entry.index);
      const outcome = storeOutcome(entry);
      if (delivery === undefined || !outcome) return;
      deliveries.delete(entry.index);
      storeCall('deliveryOutcome', { delivery, ...outcome });
    },
    // An entry that failed before any delivery (no promotion link).
    failedBefore(entry) {
      if (run === null) return;
      const answer = storeCall('deliveryStart', { run, unit: entry.index, digest: digestOf(entry.text ?? ''), force: true });
      if (Number.isInteger(answer.delivery))
        storeCall('deliveryOutcome', { delivery: answer.delivery, outcome: 'failed', reason: entry.title || 'no-link' });
    },
    // When the run would end with `remaining` deliveries to go (Unix seconds).
    estimate(remaining) {
      if (run === null) return null;
      const answer = storeCall('estimateEnd', { campaign: campaignId, remaining, deliverySeconds: DELIVERY_SECONDS });
      return Number.isInteger(answer.at) ? answer.at : null;
    },
    end(state) {
      if (run === null) return;
      storeCall('finishRun', { run, state: state === 'stopped' ? 'stopped' : 'done' });
      run = null;
    },
  };
}

// A delivery's own pauses: about five seconds for QQ, three for WeChat.
export const DELIVERY_SECONDS = 5;

// The end of a broadcast not saved yet, under the given pacing.
export function estimateFor(pacing, remaining) {
  const answer = storeCall('estimateEnd', { pacing, remaining, deliverySeconds: DELIVERY_SECONDS });
  return Number.isInteger(answer.at) ? answer.at : null;
}
