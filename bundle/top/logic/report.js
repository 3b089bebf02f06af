// The report answer: {"countMap":{...},"datas":[...]}, the empty text when the
// platform said no, or an outcome code.
import { readReply } from './outcome.js';
import { monthDay } from './time.js';

// The periods the program reports on, by the number it is asked with, and
// the first day of each counted back from today: the platform's periods
// 7 and 15 begin eight and sixteen days back. All end yesterday.
export const PERIODS = [
  { days: 1, back: 1 },
  { days: 7, back: 8 },
  { days: 15, back: 16 },
  { days: 30, back: 30 },
];

// The local days a period covers, today being `now`'s date:
// { from, to, count } with from and to as Dates at midnight.
export function periodRange(days, now = new Date()) {
  const period = PERIODS.find(p => p.days === days);
  if (!period) return null;
  const day = back => new Date(now.getFullYear(), now.getMonth(), now.getDate() - back);
  return { from: day(period.back), to: day(1), count: period.back };
}

// "12-05 至 12-12，8 天", so that totals are read over the days they cover.
export function periodLabel(days, now = new Date()) {
  const range = periodRange(days, now);
  if (!range) return '';
  if (range.count === 1) return `昨天 ${monthDay(range.to)}，1 天`;
  return `${monthDay(range.from)} 至 ${monthDay(range.to)}，${range.count} 天`;
}

const number = value => (Number.isFinite(Number(value)) ? Number(value) : 0);

export function readReport(text) {
  if (typeof text === 'string' && text.trim() === '')
    return {
      ok: false, code: 'empty', title: '平台没有给出报表',
      next: '报表按推广站点统计：请到「账号」页点「重新检查」，确认推广站点已就绪后再试。',
    };
  const reply = readReply(text, '报表');
  if (!reply.ok) return reply;
  const counts = reply.data?.countMap ?? {};
  const rows = Array.isArray(reply.data?.datas) ? reply.data.datas : [];
  const days = rows
    .map(row => ({
      date: String(row.thedate ?? ''),
      clicks: number(row.mixClick),
      orders: number(row.mixAlipayNum),
      fee: number(row.mixPreFee),
    }))
    .filter(day => day.date)
    .sort((a, b) => a.date.localeCompare(b.date));
  const sum = key => days.reduce((total, day) => total + day[key], 0);
  const totals = {
    clicks: counts && counts.mixClick !== undefined ? number(counts.mixClick) : sum('clicks'),
    orders: counts && counts.mixAlipayNum !== undefined ? number(counts.mixAlipayNum) : sum('orders'),
    fee: counts && counts.mixPreFee !== undefined ? number(counts.mixPreFee) : sum('fee'),
  };
  return { ok: true, totals, days };
}

// Bars of a per-day chart inside width x height, with room for labels:
// [{ x, y, width, height, value, label }].
export function chartBars(days, key, width, height, padding = 24) {
  if (!days.length) return [];
  const max = Math.max(...days.map(day => day[key]), 0) || 1;
  const slot = (width - padding * 2) / days.length;
  const barWidth = Math.max(2, Math.min(36, slot * 0.6));
  const usable = height - padding * 2;
  return days.map((day, i) => {
    const barHeight = (day[key] / max) * usable;
    return {
      x: padding + slot * i + (slot - barWidth) / 2,
      y: padding + usable - barHeight,
      width: barWidth,
      height: barHeight,
      value: day[key],
      label: day.date.slice(5),
    };
  });
}
