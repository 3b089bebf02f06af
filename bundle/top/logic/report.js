// The report answer: {"countMap":{...},"datas":[...]}, the empty text when the
// platform said no, or an outcome code.
import { readReply } from './outcome.js';

export const PERIODS = [
  { days: 1, label: '昨天' },
  { days: 7, label: '近 7 天' },
  { days: 15, label: '近 15 天' },
  { days: 30, label: '近 30 天' },
];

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
