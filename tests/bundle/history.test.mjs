import { test } from 'node:test';
import assert from 'node:assert/strict';
import { csvField, dayRange, historyCsv, historyQuery, outcomeLabel, targetsOf } from '../../bundle/top/logic/history.js';

test('a day is the local calendar day, and a bad date is no filter', () => {
  process.env.TZ = 'Asia/Shanghai';
  const range = dayRange('2026-12-13');
  assert.equal(range.until - range.from, 86400);
  assert.equal(new Date(range.from * 1000).getHours(), 0);
  for (const bad of ['', '2026-13-01', '2026-02-30', '13/12/2026', null]) assert.equal(dayRange(bad), null, String(bad));
  assert.deepEqual(historyQuery({ day: 'x', target: '群 A', outcome: 'failed', campaign: '3' }),
    { limit: 5000, target: '群 A', outcome: 'failed', campaign: 3 });
  assert.deepEqual(historyQuery({ campaign: 'abc' }), { limit: 5000 });
});

test('CSV fields: quoting, line breaks and formula-looking names stay text', () => {
  const cases = [
    ['plain', 'plain'],
    ['a,b', '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ['two\nlines', '"two\nlines"'],
    ['=HYPERLINK("x")', `"'=HYPERLINK(""x"")"`],
    ['+86 群', "'+86 群"],
    ['-1', "'-1"],
    ['@group', "'@group"],
    [undefined, ''],
    [42, '42'],
  ];
  for (const [value, field] of cases) assert.equal(csvField(value), field, String(value));
});

test('the export opens in spreadsheets: BOM, header, CRLF, one line per delivery', () => {
  process.env.TZ = 'Asia/Shanghai';
  const rows = [
    { at: 1796832000 + 3600, campaign: 1, kind: 'qq', target: '淘客福利群', item: '101', outcome: 'sent', reason: '', digest: 'ab' },
    { at: 1796832000 + 7200, campaign: 1, kind: 'wx', target: 'Chat, "B"', item: '202', outcome: 'skipped', reason: 'duplicate', digest: '' },
  ];
  const csv = historyCsv(rows, { 1: '晚间推送' }, new Map([['1:101', '云南普洱茶']]));
  assert.ok(csv.startsWith('\uFEFF时间,群发任务,'));
  const lines = csv.slice(1).split('\r\n');
  assert.equal(lines.length, 4); // header, two rows, the final empty line
  assert.equal(lines[1], '2026-12-10 01:00:00,晚间推送,QQ,淘客福利群,101,云南普洱茶,已发送,,ab');
  assert.equal(lines[2], '2026-12-10 02:00:00,晚间推送,微信,"Chat, ""B""",202,,已跳过,重复保护：不久前已发过同一商品,');
  assert.equal(outcomeLabel('started'), '未确认');
  assert.deepEqual(targetsOf([...rows, rows[0]]), ['Chat, "B"', '淘客福利群'].sort((a, b) => a.localeCompare(b, 'zh-CN')));
});

test('a queue entry becomes a store record: outcome, reason and digest', async () => {
  const { digestOf, storeOutcome, campaignOf } = await import('../../bundle/top/logic/delivery_record.js');
  assert.equal(digestOf('云南普洱茶'), digestOf('云南普洱茶'));
  assert.notEqual(digestOf('a'), digestOf('b'));
  assert.match(digestOf(''), /^[0-9a-f]{8}$/);
  const cases = [
    [{ status: 'landed' }, { outcome: 'sent', reason: '' }],
    [{ status: 'sent' }, { outcome: 'sent', reason: 'unconfirmed' }],
    [{ status: 'failed', reason: 'no-window', title: '没有找到聊天窗口' }, { outcome: 'failed', reason: 'no-window' }],
    [{ status: 'failed', title: '等待发送结果超时' }, { outcome: 'failed', reason: '等待发送结果超时' }],
    [{ status: 'skipped' }, null],
    [{ status: 'waiting' }, null],
  ];
  for (const [entry, expected] of cases) assert.deepEqual(storeOutcome(entry), expected, entry.status);
  const campaign = campaignOf([{ id: 101, title: '茶', price: 1, taoToken: '￥AB￥', sales: 9 }], [{ kind: 'qq', name: 'A', extra: 1 }], '{title}', { now: new Date(2026, 11, 13, 9, 5) });
  assert.deepEqual(campaign, {
    name: '群发 2026-12-13 09:05:00 · 茶', template: '{title}',
    items: [{ id: '101', title: '茶', price: '1', coupon: '', commission: '', taoToken: '￥AB￥', shortUrl: '', pic: '', url: '' }],
    targets: [{ kind: 'qq', name: 'A' }], pacing: {}, schedule: { kind: 'manual' },
  });
});
