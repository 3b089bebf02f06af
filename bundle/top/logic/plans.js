// Campaign plans as the workbench shows them: schedules in words, the daily
// times the user types, which plans are due, and how a resumed run's earlier
// deliveries read. No DOM here.

import { clockText, two } from './time.js';

// "9:00, 20:30" → ["09:00", "20:30"], or null when a time does not read;
// the times sorted, each once.
export function parseDailyTimes(text) {
  const parts = String(text).split(/[\s,，、;；]+/).filter(Boolean);
  if (!parts.length) return null;
  const minutes = new Set();
  for (const part of parts) {
    const match = /^(\d{1,2})[:：](\d{2})$/.exec(part);
    if (!match || Number(match[1]) > 23 || Number(match[2]) > 59) return null;
    minutes.add(Number(match[1]) * 60 + Number(match[2]));
  }
  return [...minutes].sort((a, b) => a - b).map(m => `${two(Math.floor(m / 60))}:${two(m % 60)}`);
}

export function describeSchedule(schedule, now) {
  if (schedule?.kind === 'daily') return `每天 ${(schedule.times ?? []).join('、')}`;
  if (schedule?.kind === 'once') return `一次：${clockText(schedule.at, now)}`;
  return '手动';
}

export function describePacing(pacing) {
  const parts = [pacing.minGap === pacing.maxGap ? `间隔 ${pacing.minGap} 秒` : `间隔 ${pacing.minGap}–${pacing.maxGap} 秒`];
  if (pacing.perHour > 0) parts.push(`每小时最多 ${pacing.perHour} 条`);
  if (pacing.quiet) parts.push(`${pacing.quiet.start}–${pacing.quiet.end} 不发送`);
  return parts.join('，');
}

// The plans whose run time came: `expected` maps a campaign id to the run
// time the page waited for, `taken` the run time each plan last ran for
// (updated here). A plan runs once per run time, even when the store, its
// clock a hair behind the page's, still names that time as the next.
export function takeDue(campaigns, expected, taken, nowSeconds) {
  const due = campaigns.filter(c => expected.has(c.id) && expected.get(c.id) <= nowSeconds && taken.get(c.id) !== expected.get(c.id));
  for (const campaign of due) taken.set(campaign.id, expected.get(campaign.id));
  return due;
}

// The earliest run time ahead among the plans, or null.
export function soonestRun(campaigns) {
  const times = campaigns.map(c => c.nextRun).filter(Number.isInteger);
  return times.length ? Math.min(...times) : null;
}

// A resumed run's queue status for each earlier delivery the store kept:
// sent → landed, started but never completed (the program was closed while
// delivering) → sent, not confirmed, and not sent again.
export function earlierStatus(outcome) {
  switch (outcome) {
    case 'sent': return { status: 'landed' };
    case 'failed': return { status: 'failed', title: '上次发送失败' };
    case 'skipped': return { status: 'skipped', title: '上次跳过' };
    case 'started': return { status: 'sent', title: '上次发送时程序被关闭，是否送达不明', next: '请到聊天窗口查看；为免重复不再补发。' };
    default: return null;
  }
}

// What an interrupted run's prompt says: how many got the message and where
// it goes on.
export function resumeSummary(campaign) {
  const run = campaign.unfinished;
  const units = run?.units ?? [];
  const count = outcome => units.filter(u => u === outcome).length;
  return {
    total: run?.total ?? 0,
    sent: count('sent'),
    failed: count('failed'),
    skipped: count('skipped'),
    unknown: count('started'),
    left: units.filter(u => u === null).length,
    resumeAt: run?.resumeAt ?? 0,
  };
}
