import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DealConversion, dealEarnings } from '../../bundle/top/logic/deal_convert.js';
import { UNREADABLE_TOKEN } from '../../bundle/top/logic/deals.js';

// A platform of the test's own: ids ending in 4040 are refused, short links
// map to items, one short link is dead.
function platform({ slowLinks = false } = {}) {
  const asked = { links: [], shorts: [] };
  const deps = {
    resolveShorts: async (urls, onEach) => {
      asked.shorts.push(...urls);
      const answers = new Map();
      for (const url of urls) {
        const id = /(\d{9,})$/.exec(url)?.[1];
        answers.set(url, id ? { itemId: id } : { reason: '短链接没有指向商品（可能已失效）' });
        onEach();
      }
      return answers;
    },
    requestLink: async (id) => {
      asked.links.push(id);
      if (slowLinks) await new Promise(resolve => setTimeout(resolve, 1));
      return id.endsWith('4040') ? { ok: false, title: '转链：该商品不支持推广', next: '请检查输入后再试。' }
        : { ok: true, link: { shortUrl: `https://s.own/${id}`, taoToken: `￥Own${id.slice(-4)}A1￥` } };
    },
    itemInfo: async (id) => (id.endsWith('4040') ? null : { title: `商品${id}`, commission: '1.50', price: '10.00' }),
  };
  return { deps, asked };
}

const deal = [
  '🔥今日好价',
  '① https://item.taobao.com/item.htm?id=520114201314 券后59',
  '② https://detail.tmall.com/item.htm?id=530998877665',
  '③ https://m.tb.cn/h.ab541234509876',
  '④ ￥AbCd1234Ef￥ 复制打开',
  '⑤ https://item.taobao.com/item.htm?id=600000004040',
].join('\n');

test('a message converts end to end: own links in place, marks, and the held-back rule', async () => {
  const { deps, asked } = platform();
  const run = new DealConversion(deps);
  const progress = [];
  const [result] = await run.run([deal], { onProgress: p => progress.push(p) });
  assert.deepEqual(asked.shorts, ['https://m.tb.cn/h.ab541234509876']);
  assert.deepEqual(asked.links.sort(), ['520114201314', '530998877665', '541234509876', '600000004040']);
  assert.deepEqual(progress.at(-1), { phase: 'convert', done: 4, total: 4, message: 1, of: 1 });

  const out = run.rewrite(result, { replaceWith: 'short' });
  assert.equal(out.text, [
    '🔥今日好价',
    '① https://s.own/520114201314 券后59',
    '② https://s.own/530998877665',
    '③ https://s.own/541234509876',
    '④ ￥AbCd1234Ef￥ 复制打开',
    '⑤ https://item.taobao.com/item.htm?id=600000004040',
  ].join('\n'));
  assert.deepEqual(out.changes.map(c => c.status), ['converted', 'converted', 'converted', 'token', 'failed']);
  assert.equal(out.changes[3].note, UNREADABLE_TOKEN);
  assert.equal(out.changes[4].note, '转链：该商品不支持推广');
  assert.equal(out.heldBack, true);
  // The refused item dropped and the token confirmed: it may go.
  const drop = new Set(['600000004040']);
  assert.equal(run.rewrite(result, { drop, confirmed: true }).heldBack, false);
  assert.equal(run.rewrite(result, { drop }).heldBack, true);
  const cleaned = run.rewrite(result, { drop, dropTokens: true, replaceWith: 'token' });
  assert.equal(cleaned.heldBack, false);
  assert.match(cleaned.text, /③ ￥Own9876A1￥\n④  复制打开\n⑤ $/);
  assert.deepEqual(dealEarnings(result.findings, run.items, drop), { total: 4.5, unknown: 0 });
  assert.deepEqual(dealEarnings(result.findings, run.items), { total: 4.5, unknown: 1 });
});

test('a batch converts in order, asks once per item, and a dead short link is marked', async () => {
  const { deps, asked } = platform();
  const run = new DealConversion(deps);
  const results = await run.run([deal, '再发一次 https://item.taobao.com/item.htm?id=520114201314 https://m.tb.cn/h.gone']);
  assert.equal(results.length, 2);
  assert.equal(asked.links.filter(id => id === '520114201314').length, 1);
  const second = run.rewrite(results[1], {});
  assert.deepEqual(second.changes.map(c => c.status), ['converted', 'failed']);
  assert.equal(second.changes[1].note, '短链接没有指向商品（可能已失效）');
});

test('a message of 100 links reports progress and stops on cancel', async () => {
  const { deps, asked } = platform({ slowLinks: true });
  const run = new DealConversion({ ...deps, cancelResolve: () => { run.resolveCancelled = true; } });
  const text = Array.from({ length: 100 }, (_, i) => `https://item.taobao.com/item.htm?id=${700000000000 + i}`).join('\n');
  let seen = 0;
  const [result] = await run.run([text, text], {
    onProgress: p => { seen = p.done; if (p.done === 10) run.cancel(); },
  });
  assert.equal(result.cancelled, true);
  assert.ok(seen >= 10 && seen < 20, `stopped after ${seen}`);
  assert.ok(asked.links.length < 20);
  assert.equal(run.resolveCancelled, true);
  const out = run.rewrite(result, {});
  assert.equal(out.heldBack, true);
  assert.ok(out.changes.some(c => c.status === 'pending'));
});

test('a run stops at the first answer every item would get, and says why', async () => {
  const { deps, asked } = platform();
  const run = new DealConversion({ ...deps, requestLink: async id => { asked.links.push(id); return { ok: false, code: 'nck', title: '登录已失效', next: '请重新登录' }; } });
  const text = Array.from({ length: 30 }, (_, i) => `https://item.taobao.com/item.htm?id=${700000000000 + i}`).join('\n');
  const [result] = await run.run([text, text]);
  assert.equal(result.cancelled, true);
  assert.equal(run.stopped.code, 'nck');
  assert.ok(asked.links.length <= 4, `asked ${asked.links.length}`);
  // Nothing is remembered as refused: the next run asks again.
  assert.equal(run.conversions.size, 0);
  assert.ok(run.rewrite(result, {}).changes.every(c => c.status === 'pending'));
});
