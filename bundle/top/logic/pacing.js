// The pacing form's values and the wait before each delivery. The store
// decides the waits (gap, hourly cap, quiet hours); the page draws the plain
// gap only when the store cannot be reached. No DOM here.

export const DEFAULT_SETTINGS = { guardHours: 24, pacing: { minGap: 8, maxGap: 20, perHour: 0 } };

const MAX_GAP_SECONDS = 86400;

function integer(value, min, max) {
  const text = String(value ?? '').trim();
  const n = text === '' ? NaN : Number(text);
  return Number.isInteger(n) && n >= min && n <= max ? n : null;
}

// The form as typed: { minGap, maxGap, perHour, guard, quietOn, quietStart,
// quietEnd } → { ok: true, settings: { pacing, guardHours } } or
// { ok: false, problem }.
export function readPacingForm(form) {
  const pacing = {
    minGap: integer(form.minGap, 0, MAX_GAP_SECONDS),
    maxGap: integer(form.maxGap, 0, MAX_GAP_SECONDS),
    perHour: integer(form.perHour, 0, 3600),
  };
  const guardHours = integer(form.guard, 0, 24 * 365);
  if (Object.values(pacing).includes(null) || guardHours === null) return { ok: false, problem: '请填写不小于 0 的整数。' };
  if (pacing.minGap > pacing.maxGap) return { ok: false, problem: '最短间隔不能大于最长间隔。' };
  if (form.quietOn) pacing.quiet = { start: form.quietStart || '23:00', end: form.quietEnd || '07:30' };
  return { ok: true, settings: { pacing, guardHours } };
}

// The plain gap in milliseconds: none before the first delivery, else drawn
// between the shortest and the longest.
export function plainGap(pacing, first, random = Math.random) {
  if (first || !pacing) return 0;
  return Math.round((pacing.minGap + random() * (pacing.maxGap - pacing.minGap)) * 1000);
}

// Milliseconds to wait before a delivery: the store's answer to nextSlot
// ({ wait } in seconds), or the plain gap when there was none.
export function waitBefore(answer, pacing, first, random = Math.random) {
  if (Number.isInteger(answer?.wait)) return Math.max(answer.wait, 0) * 1000;
  return plainGap(pacing, first, random);
}
