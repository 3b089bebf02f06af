import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fillTemplate, missingFields, needsLink, readSearch, readLink, fromRecord } from '../../bundle/top/logic/items.js';
import { stripHighlight, money, percent, count } from '../../bundle/top/logic/text.js';
import { parseLiteral, parseNameList } from '../../bundle/top/logic/literal.js';

const item = { title: '普洱茶饼', price: '168.00', coupon: '满150元减30元', commission: '59.64', taoToken: '￥Vk123456￥', shortUrl: 'https://s.click.taobao.com/1' };

test('templates fill the six item fields and leave other braces alone', () => {
  assert.equal(fillTemplate('{title} 只要{price}元，{coupon}，佣金{commission}，{taoToken} {shortUrl}', item),
    '普洱茶饼 只要168.00元，满150元减30元，佣金59.64，￥Vk123456￥ https://s.click.taobao.com/1');
  assert.equal(fillTemplate('{title}{title} {unknown} {} {price', item), '普洱茶饼普洱茶饼 {unknown} {} {price');
  // A value holding a field's name is not filled again.
  assert.equal(fillTemplate('{title}', { title: '{price}', price: '1' }), '{price}');
  assert.equal(fillTemplate('{coupon}|', { coupon: '' }), '|');
  assert.deepEqual(missingFields('{title} {taoToken} {shortUrl} {other}', { title: 'x', taoToken: ' ' }), ['taoToken', 'shortUrl']);
  assert.equal(needsLink('{title} {price}', { title: 'x' }), false);
  assert.equal(needsLink('{shortUrl}', { shortUrl: '' }), true);
});

test('highlight markup and entities are stripped from titles', () => {
  const cases = [
    ['云南<span class=H>普洱</span>茶', '云南普洱茶'],
    ['<span class="H">led</span> desk &amp; lamp', 'led desk & lamp'],
    ['a &lt;b&gt; &#39;c&#39; &#x4e2d;', "a <b> 'c' 中"],
    ['  plain  ', 'plain'],
    [undefined, ''],
    ['&unknown; stays', '&unknown; stays'],
  ];
  for (const [input, expected] of cases) assert.equal(stripHighlight(input), expected);
  assert.deepEqual([money('59'), money(12.345), money('¥1,299.5'), money('abc'), money(null)], ['59.00', '12.35', '1299.50', '', '']);
  assert.deepEqual([percent(20.5), percent('35.50%'), percent('x')], ['20.50%', '35.50%', '']);
  assert.deepEqual([count(960), count(15032), count(20000)], ['960', '1.5万', '2万']);
});

test('search answers become items, or a reason with the next step', () => {
  const reply = JSON.stringify({
    data: { head: { docsfound: 1 }, pageList: [{
      auctionId: 552020202020, title: '云南<span class=H>普洱</span>茶', pictUrl: '//img.example/a.jpg',
      zkPrice: 168, tkRate: 35.5, tkCommFee: '59.64', biz30day: 960, couponInfo: '满150元减30元', shopTitle: '茶马古道',
    }, { auctionId: 1, title: 'b', zkPrice: 10, tkRate: 10, couponInfo: '无' }] },
    info: { ok: true },
  });
  const found = readSearch(reply);
  assert.equal(found.ok, true);
  assert.equal(found.items.length, 2);
  assert.deepEqual(
    (({ id, title, pic, price, rate, commission, sales, coupon }) => ({ id, title, pic, price, rate, commission, sales, coupon }))(found.items[0]),
    { id: '552020202020', title: '云南普洱茶', pic: 'https://img.example/a.jpg', price: '168.00', rate: '35.50%', commission: '59.64', sales: 960, coupon: '满150元减30元' });
  assert.equal(found.items[1].commission, '1.00');
  assert.equal(found.items[1].coupon, '');

  for (const [text, code, words] of [['nck', 'nck', /重新登录/], ['ndk', 'ndk', /检查账号/], ['ntk', 'ntk', /等几分钟/], ['', 'empty', /网络/], ['<html>', 'invalid', /稍后/], [undefined, 'bridge', /禾风淘客助手/]]) {
    const answer = readSearch(text);
    assert.equal(answer.ok, false);
    assert.equal(answer.code, code);
    assert.match(answer.next, words);
  }
  assert.equal(readSearch('{"info":{"ok":false,"message":"请登录"}}').title, '搜索：请登录');
  assert.deepEqual(readSearch('{"data":{"pageList":null}}'), { ok: true, items: [], total: 0 });
});

test('link callbacks: an object, an outcome code or nothing', () => {
  const ok = readLink({ data: { shortLinkUrl: 'https://s/1', taoToken: '￥a￥', couponShortLinkUrl: 'https://s/c1', couponLinkTaoToken: '￥c￥' } });
  assert.deepEqual([ok.ok, ok.link.shortUrl, ok.link.taoToken], [true, 'https://s/c1', '￥c￥']);
  assert.equal(readLink({ data: { shortLinkUrl: 'https://s/1', taoToken: '￥a￥' } }).link.shortUrl, 'https://s/1');
  assert.equal(readLink('nck').code, 'nck');
  assert.equal(readLink('').code, 'empty');
  assert.equal(readLink({ info: { ok: false, message: '推广位不存在' }, data: null }).title, '转链：推广位不存在');
  assert.equal(readLink({ data: {} }).ok, false);
});

test('product records and name lists are read without evaluating them', () => {
  const record = '{gid:"123",name:"茶\\"饼\\", 好",pic:"",url:"u",price:"9.9",commissionRate:"20",commission:"1.98",' +
    'shortUrl:"s",taoToken:"t",couponInfo:"满10减2",couponTaoToken:"ct",couponShotUrl:"cs",isHeightCom:true}';
  const parsed = parseLiteral('[' + record + ',' + record.replace('123', '456') + ']');
  assert.equal(parsed.length, 2);
  assert.equal(parsed[0].name, '茶"饼", 好');
  const product = fromRecord(parsed[1]);
  assert.deepEqual([product.id, product.price, product.rate, product.taoToken, product.shortUrl, product.highCommission],
    ['456', '9.90', '20.00%', 'ct', 'cs', true]);
  assert.equal(parseLiteral('"\\u4e2d\\x41<\\/b>"'), '中A</b>');
  assert.throws(() => parseLiteral('{gid:alert(1)}'));
  assert.throws(() => parseLiteral('[1,2'));

  assert.deepEqual(parseNameList('["A.lnk","B.lnk"]'), ['A.lnk', 'B.lnk']);
  assert.deepEqual(parseNameList('[]'), []);
  // Unescaped names still split at their quotes.
  assert.deepEqual(parseNameList('["say "hi".lnk","c"]'), ['say "hi".lnk', 'c']);
  assert.deepEqual(parseNameList('["a\\\\b.lnk"]'), ['a\\b.lnk']);
  assert.equal(parseNameList('nck'), null);
  assert.equal(parseNameList(''), null);
});
