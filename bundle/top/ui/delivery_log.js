// Keeps the broadcast queue's deliveries in the program's local store, so
// the history (记录) shows what was sent where and whether it landed.
import { storeAvailable, storeCall } from './store.js';
import { campaignOf, digestOf, storeOutcome } from '../logic/delivery_record.js';

// A log for one broadcast; every method does nothing when the store is not
// there, so the broadcast itself never depends on it.
export function beginLog(items, targets, template) {
  const deliveries = new Map();
  let run = null;
  if (storeAvailable()) {
    const campaign = storeCall('addCampaign', campaignOf(items, targets, template));
    if (Number.isInteger(campaign.id)) run = storeCall('startRun', { campaign: campaign.id }).run ?? null;
  }
  return {
    // The queue's entries are item by item, each to every target in order:
    // the store's units in the same order.
    started(entry) {
      if (run === null) return;
      // The queue sends what the user chose; the log records it as such.
      const answer = storeCall('deliveryStart', { run, unit: entry.index, digest: digestOf(entry.text ?? ''), force: true });
      if (Number.isInteger(answer.delivery)) deliveries.set(entry.index, answer.delivery);
    },
    finished(entry) {
      const delivery = deliveries.get(entry.index);
      const outcome = storeOutcome(entry);
      if (delivery === undefined || !outcome) return;
      deliveries.delete(entry.index);
      storeCall('deliveryOutcome', { delivery, ...outcome });
    },
    end(state) {
      if (run === null) return;
      storeCall('finishRun', { run, state: state === 'stopped' ? 'stopped' : 'done' });
      run = null;
    },
  };
}
