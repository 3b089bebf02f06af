import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readReport, chartBars } from '../../bundle/top/logic/report.js';
import { explainTkStatus, readPid, explainLogin } from '../../bundle/top/logic/outcome.js';

test('report answers: totals and days in date order, or why there are none', () => {
  const text = '{"countMap":{"mixClick":300,"mixAlipayNum":25,"mixPreFee":81.25},"datas":[' +
    '{"thedate":"2026-12-12","mixClick":100,"mixAlipayNum":8,"mixPreFee":26},' +
    '{"thedate":"2026-12-11","mixClick":200,"mixAlipayNum":17,"mixPreFee":55.25}]}';
  const report = readReport(text);
  assert.deepEqual(report.totals, { clicks: 300, orders: 25, fee: 81.25 });
  assert.deepEqual(report.days.map(d => d.date), ['2026-12-11', '2026-12-12']);
  // No countMap (null in the answer): the totals are the days' sums.
  assert.deepEqual(readReport(text.replace(/"countMap":\{[^}]*\}/, '"countMap":null')).totals, { clicks: 300, orders: 25, fee: 81.25 });
  assert.deepEqual(readReport('{"countMap":null,"datas":null}'), { ok: true, totals: { clicks: 0, orders: 0, fee: 0 }, days: [] });
  const empty = readReport('');
  assert.equal(empty.ok, false);
  assert.match(empty.next, /推广站点/);
  assert.equal(readReport('nck').code, 'nck');
  assert.equal(readReport('ntk').code, 'ntk');
});

test('chart bars scale to the largest day and stay inside the box', () => {
  const days = [{ date: '2026-12-10', clicks: 50 }, { date: '2026-12-11', clicks: 100 }, { date: '2026-12-12', clicks: 0 }];
  const bars = chartBars(days, 'clicks', 300, 200, 20);
  assert.equal(bars.length, 3);
  assert.equal(bars[1].height, 160);
  assert.equal(bars[0].height, 80);
  assert.equal(bars[2].height, 0);
  assert.equal(bars[1].label, '12-11');
  for (const bar of bars) {
    assert.ok(bar.x >= 20 && bar.x + bar.width <= 280);
    assert.ok(bar.y >= 20 && bar.y + bar.height <= 180);
  }
  assert.deepEqual(chartBars([], 'clicks', 300, 200), []);
  assert.equal(chartBars([{ date: 'x', clicks: 0 }], 'clicks', 300, 200)[0].height, 0);
});

test('every status the page can get is explained with a next step', () => {
  for (const value of [0, 1, 2, 22, 3, 4, 5]) {
    const status = explainTkStatus(value);
    assert.ok(status.label && status.detail, String(value));
    if (value !== 1) assert.ok(status.next, String(value));
  }
  assert.equal(explainTkStatus(2).fix, 'site');
  assert.equal(explainTkStatus(22).fix, 'adzone');
  assert.equal(explainTkStatus(4).fix, 'login');
  assert.equal(explainTkStatus(22).label, '缺少推广位');
  assert.match(explainTkStatus(99).label, /99/);
  assert.match(explainTkStatus(undefined).next, /重启/);
  assert.deepEqual(readPid('mm_123_456_789'), { ok: true, pid: 'mm_123_456_789' });
  assert.equal(readPid('null').code, 'none');
  assert.equal(readPid('nck').code, 'nck');
  assert.equal(explainLogin(1).ok, true);
  assert.equal(explainLogin(2).ok, false);
});
