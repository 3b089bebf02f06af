// Clock and calendar texts in local time, one home for every tab. Each
// function takes a Date or milliseconds; clockText takes the store's Unix
// seconds. No DOM here.

export const two = n => String(n).padStart(2, '0');

const dateOf = when => (when instanceof Date ? when : new Date(when));

// "09:05:07"
export function timeOfDay(when = new Date()) {
  const at = dateOf(when);
  return `${two(at.getHours())}:${two(at.getMinutes())}:${two(at.getSeconds())}`;
}

// "12-13"
export function monthDay(when) {
  const at = dateOf(when);
  return `${two(at.getMonth() + 1)}-${two(at.getDate())}`;
}

// "2026-12-13"
export function dateText(when) {
  return `${dateOf(when).getFullYear()}-${monthDay(when)}`;
}

// "2026-12-13 09:05:07"
export function dateTimeText(when) {
  return `${dateText(when)} ${timeOfDay(when)}`;
}

// "2026-12-13T09:05:07", as a datetime-local field takes it.
export function fieldDateTime(when) {
  return `${dateText(when)}T${timeOfDay(when)}`;
}

// Unix seconds as "12-14 09:00", with the year when it is not this one.
export function clockText(seconds, now = new Date()) {
  const at = new Date(seconds * 1000);
  const day = `${monthDay(at)} ${two(at.getHours())}:${two(at.getMinutes())}`;
  return at.getFullYear() === now.getFullYear() ? day : `${at.getFullYear()}-${day}`;
}
