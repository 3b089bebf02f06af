import { test } from 'node:test';
import assert from 'node:assert/strict';
import { findDealLinks } from '../../bundle/top/logic/deals.js';

// [message, expected findings as [kind, id or null, exact text]]
const cases = [
  ['https://item.taobao.com/item.htm?id=623456789012', [['item', '623456789012', 'https://item.taobao.com/item.htm?id=623456789012']]],
  ['http://detail.tmall.com/item.htm?spm=a1z10.3-b.w4011&id=598765432101&rn=abc', [['item', '598765432101', 'http://detail.tmall.com/item.htm?spm=a1z10.3-b.w4011&id=598765432101&rn=abc']]],
  ['detail.m.tmall.com/item.htm?id=598765432101&ali_trackid=2:mm_1_2_3:1670000000_1', [['item', '598765432101', 'detail.m.tmall.com/item.htm?id=598765432101&ali_trackid=2:mm_1_2_3:1670000000_1']]],
  ['抢 https://h5.m.taobao.com/awp/core/detail.htm?ft=t&id=612345678901 快', [['item', '612345678901', 'https://h5.m.taobao.com/awp/core/detail.htm?ft=t&id=612345678901']]],
  ['https://a.m.taobao.com/i612345678901.htm?sku=1', [['item', '612345678901', 'https://a.m.taobao.com/i612345678901.htm?sku=1']]],
  ['https://world.taobao.com/item/612345678901.htm', [['item', '612345678901', 'https://world.taobao.com/item/612345678901.htm']]],
  ['链接：https://item.taobao.com/item.htm?id=623456789012，速度！', [['item', '623456789012', 'https://item.taobao.com/item.htm?id=623456789012']]],
  ['（https://detail.tmall.com/item.htm?id=598765432101）', [['item', '598765432101', 'https://detail.tmall.com/item.htm?id=598765432101']]],
  ['see https://item.taobao.com/item.htm?id=623456789012.', [['item', '623456789012', 'https://item.taobao.com/item.htm?id=623456789012']]],
  ['(https://item.taobao.com/item.htm?id=623456789012)', [['item', '623456789012', 'https://item.taobao.com/item.htm?id=623456789012']]],
  ['https://item.taobao.com/item.htm?id=623456789012&amp;spm=x', [['item', '623456789012', 'https://item.taobao.com/item.htm?id=623456789012&amp;spm=x']]],
  ['https://item.taobao.com/item.htm?spm=x&amp;id=623456789012', [['item', '623456789012', 'https://item.taobao.com/item.htm?spm=x&amp;id=623456789012']]],
  // A link cut by a chat window's line break.
  ['https://detail.tmall.com/item.htm?spm=a&\nid=598765432101 好价', [['item', '598765432101', 'https://detail.tmall.com/item.htm?spm=a&\nid=598765432101']]],
  ['https://item.taobao.com/item.htm?id=6234\n56789012\n', [['item', '623456789012', 'https://item.taobao.com/item.htm?id=6234\n56789012']]],
  ['https://item.taobao.com/ite\r\nm.htm?id=623456789012', [['item', '623456789012', 'https://item.taobao.com/ite\r\nm.htm?id=623456789012']]],
  // A whole link and the next line's text stay apart.
  ['https://item.taobao.com/item.htm?id=623456789012\n128元', [['item', '623456789012', 'https://item.taobao.com/item.htm?id=623456789012']]],
  ['A https://item.taobao.com/item.htm?id=623456789012 B https://item.taobao.com/item.htm?id=623456789012', [
    ['item', '623456789012', 'https://item.taobao.com/item.htm?id=623456789012'],
    ['item', '623456789012', 'https://item.taobao.com/item.htm?id=623456789012']]],
  ['https://m.tb.cn/h.5Xyz12A?tk=AbCd1234', [['short', null, 'https://m.tb.cn/h.5Xyz12A?tk=AbCd1234']]],
  ['https://s.click.taobao.com/t?e=m%3D2%26s%3DAbc&pvid=1', [['short', null, 'https://s.click.taobao.com/t?e=m%3D2%26s%3DAbc&pvid=1']]],
  ['https://uland.taobao.com/coupon/edetail?e=abc&traceId=1', [['short', null, 'https://uland.taobao.com/coupon/edetail?e=abc&traceId=1']]],
  ['http://e22a.com/h.AbCdEf?sm=1a2b', [['short', null, 'http://e22a.com/h.AbCdEf?sm=1a2b']]],
  ['复制 ￥Vk12AbC456￥ 打开淘宝', [['token', null, '￥Vk12AbC456￥']]],
  ['(AbC123) €XyZ789ab€ ₤Qw12Er34₤ $Zx9Yw8Vu$', [['token', null, '(AbC123)'], ['token', null, '€XyZ789ab€'], ['token', null, '₤Qw12Er34₤'], ['token', null, '$Zx9Yw8Vu$']]],
  ['mixed: ￥Vk12AbC456￥ then https://m.tb.cn/h.5Xyz12A', [['token', null, '￥Vk12AbC456￥'], ['short', null, 'https://m.tb.cn/h.5Xyz12A']]],
  // Look-alikes and other sites are no finding.
  ['https://item.taobao.com.example.net/item.htm?id=623456789012', []],
  ['https://notitem-taobao.com/item.htm?id=623456789012', []],
  ['https://evil.example/?u=https://item.taobao.com/item.htm?id=623456789012', []],
  ['https://item.taobao.com@evil.example/item.htm?id=623456789012', []],
  ['https://www.taobao.com/ 和 https://www.jd.com/item/123.html', []],
  ['今天没有链接，只有价格 (2024) 和 ￥199￥', []],
  ['', []],
];

test('deal links are found in place, in text order, and only on real hosts', () => {
  for (const [message, expected] of cases) {
    const found = findDealLinks(message);
    assert.deepEqual(found.map((f) => [f.kind, f.id ?? null, f.text]), expected, message);
    for (const f of found) assert.equal(message.slice(f.start, f.end), f.text, message);
  }
});

test('a message of many links keeps every other character where it was', () => {
  const message = Array.from({ length: 100 }, (_, i) => `第${i}件 https://item.taobao.com/item.htm?id=${600000000000 + i}！`).join('\n');
  const found = findDealLinks(message);
  assert.equal(found.length, 100);
  let rebuilt = '';
  let at = 0;
  for (const f of found) { rebuilt += message.slice(at, f.start) + '<' + f.id + '>'; at = f.end; }
  rebuilt += message.slice(at);
  assert.ok(rebuilt.startsWith('第0件 <600000000000>！\n第1件 <600000000001>！'));
});

import { rewriteDeal, splitDeals, dealTextProblem, UNREADABLE_TOKEN } from '../../bundle/top/logic/deals.js';

const deal = '【好价】保温杯 https://item.taobao.com/item.htm?id=600000000001 ，\n备用 https://m.tb.cn/h.AbC ￥Vk12AbC456￥ 拍下\n袜子 https://detail.tmall.com/item.htm?id=600000000003';

function findingsOf(text, resolved = {}) {
  return findDealLinks(text).map((f) => (f.kind === 'short' ? { ...f, id: resolved[f.text] } : f));
}

test('converted links replace the originals in place; the rest of the text is kept', () => {
  const findings = findingsOf(deal, { 'https://m.tb.cn/h.AbC': '600000000002' });
  const conversions = new Map([
    ['600000000001', { ok: true, shortUrl: 'https://s.click.taobao.com/own1', taoToken: '￥Own1aaa1￥' }],
    ['600000000002', { ok: true, shortUrl: 'https://s.click.taobao.com/own2', taoToken: '￥Own2bbb2￥' }],
    ['600000000003', { ok: false, reason: '这件商品没有参加推广' }],
  ]);
  const out = rewriteDeal(deal, findings, conversions, { replaceWith: 'both', dropTokens: true, drop: new Set(['600000000003']) });
  assert.equal(out.text, '【好价】保温杯 https://s.click.taobao.com/own1 ￥Own1aaa1￥ ，\n备用 https://s.click.taobao.com/own2 ￥Own2bbb2￥  拍下\n袜子 ');
  assert.deepEqual(out.changes.map((c) => c.status), ['converted', 'converted', 'dropped', 'dropped']);
  assert.equal(out.heldBack, false);
});

test('a message is held back while a foreign token, a failed or a pending link would go out', () => {
  const findings = findingsOf(deal, { 'https://m.tb.cn/h.AbC': '600000000002' });
  const all = new Map([
    ['600000000001', { ok: true, shortUrl: 'https://s.click.taobao.com/own1' }],
    ['600000000002', { ok: true, taoToken: '￥Own2bbb2￥' }],
    ['600000000003', { ok: true, shortUrl: 'https://s.click.taobao.com/own3' }],
  ]);
  const withToken = rewriteDeal(deal, findings, all, { replaceWith: 'short' });
  assert.equal(withToken.tokensLeft, 1);
  assert.equal(withToken.heldBack, true);
  assert.equal(withToken.changes.find((c) => c.kind === 'token').note, UNREADABLE_TOKEN);
  // The short choice falls back to the token where there is no short link.
  assert.ok(withToken.text.includes('备用 ￥Own2bbb2￥ ￥Vk12AbC456￥'));
  assert.equal(rewriteDeal(deal, findings, all, { confirmed: true }).heldBack, false);
  const refused = new Map(all).set('600000000003', { ok: false, reason: 'x' });
  assert.equal(rewriteDeal(deal, findings, refused, { dropTokens: true, confirmed: true }).heldBack, true);
  const pending = new Map(all);
  pending.delete('600000000001');
  assert.equal(rewriteDeal(deal, findings, pending, { dropTokens: true }).heldBack, true);
  const unresolved = findingsOf(deal);
  assert.equal(rewriteDeal(deal, unresolved, all, { dropTokens: true }).changes[1].status, 'failed');
});

test('batches split on blank lines; oversized or broken text is refused with a reason', () => {
  assert.deepEqual(splitDeals('a\nb\n\n c \r\n\r\n\n　\nd'), ['a\nb', 'c', 'd']);
  assert.equal(dealTextProblem('  '), '先粘贴一条线报');
  assert.match(dealTextProblem('x'.repeat(64 * 1024 + 1)), /64 KB/);
  assert.match(dealTextProblem('a\uFFFDb'), /UTF-8/);
  assert.equal(dealTextProblem('正常的线报'), '');
});
