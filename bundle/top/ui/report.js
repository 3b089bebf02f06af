// 报表: clicks, orders and estimated income over a period, with a per-day chart.
import { call } from './bridge.js';
import { h, replace, problemBox, working, emptyState, nextPaint } from './dom.js';
import { PERIODS, periodLabel, readReport, chartBars } from '../logic/report.js';

let ctx;
const el = {};
const SVG = 'http://www.w3.org/2000/svg';

export function mount(root, context) {
  ctx = context;
  el.periods = h('div', { class: 'segmented', id: 'report-periods' },
    PERIODS.map(period => h('button', { type: 'button', 'data-days': period.days, onclick: () => load(period.days) })));
  labelPeriods();
  el.body = h('div');
  replace(root,
    h('h1', {}, '报表'),
    h('p', { class: 'lead' }, '推广站点「禾风淘客联盟」的点击、付款笔数和预估收入（来自淘宝联盟的媒体报表）。'),
    h('div', { class: 'row', style: { marginBottom: '14px' } }, el.periods),
    el.body);
  replace(el.body, emptyState({ art: 'chart', title: '选择一个时间段', text: '点上方的日期段查看报表；报表统计到昨天为止。', action: { label: `查看 ${periodLabel(7)}`, run: () => load(7) } }));
}

// The dates move on at midnight.
export function shown() { labelPeriods(); }

function labelPeriods() {
  for (const button of el.periods.children) button.textContent = periodLabel(Number(button.dataset.days));
}

export async function load(days) {
  labelPeriods();
  for (const button of el.periods.children) button.classList.toggle('active', Number(button.dataset.days) === days);
  replace(el.body, h('div', { class: 'card' }, working('正在获取报表…')));
  await nextPaint();
  const report = readReport(call('hGetRpt', days));
  if (!report.ok) {
    replace(el.body, problemBox(report, {
      login: { label: '去登录', run: () => ctx.go('account') },
      retry: { label: '重试', run: () => load(days) },
      wait: { label: '稍后重试', run: () => load(days) },
      check: { label: '去账号页', run: () => ctx.go('account') },
    }), report.code === 'empty' ? h('button', { class: 'btn', type: 'button', onclick: () => ctx.go('account') }, '去检查推广站点') : null);
    return report;
  }
  render(report);
  return report;
}

function render(report) {
  const { totals, days } = report;
  const stat = (label, value) => h('div', { class: 'stat' }, h('div', { class: 'label' }, label), h('div', { class: 'value' }, value));
  replace(el.body,
    h('div', { class: 'stats', id: 'report-totals' },
      stat('点击数', totals.clicks.toLocaleString('zh-CN')),
      stat('付款笔数', totals.orders.toLocaleString('zh-CN')),
      stat('预估收入（元）', totals.fee.toFixed(2))),
    h('div', { class: 'card' },
      h('h2', {}, '每日点击', h('span', { class: 'hint' }, days.length ? `${days[0].date} 至 ${days[days.length - 1].date}` : '')),
      days.length ? chart(days) : emptyState({ art: 'chart', title: '这段时间没有数据', text: '推广有了点击以后，第二天就能在这里看到。' })),
    days.length ? h('div', { class: 'table-wrap' }, h('table', {},
      h('thead', {}, h('tr', {}, ['日期', '点击数', '付款笔数', '预估收入（元）'].map(t => h('th', {}, t)))),
      h('tbody', {}, [...days].reverse().map(day => h('tr', {},
        h('td', {}, day.date), h('td', {}, day.clicks), h('td', {}, day.orders), h('td', {}, day.fee.toFixed(2))))))) : null);
}

function svg(tag, attrs, text) {
  const node = document.createElementNS(SVG, tag);
  for (const [key, value] of Object.entries(attrs)) node.setAttribute(key, String(value));
  if (text !== undefined) node.textContent = text;
  return node;
}

function chart(days) {
  const width = 800, height = 240, padding = 28;
  const root = svg('svg', { class: 'chart', viewBox: `0 0 ${width} ${height}`, id: 'report-chart' });
  root.append(svg('line', { class: 'axis', x1: padding, y1: height - padding, x2: width - padding, y2: height - padding }));
  const bars = chartBars(days, 'clicks', width, height, padding);
  const every = Math.ceil(bars.length / 10);
  bars.forEach((bar, i) => {
    const rect = svg('rect', { class: 'bar', x: bar.x, y: bar.y, width: bar.width, height: Math.max(bar.height, 1), rx: 3 });
    rect.append(svg('title', {}, `${days[i].date}：${bar.value} 次点击`));
    root.append(rect);
    if (bars.length <= 10) root.append(svg('text', { x: bar.x + bar.width / 2, y: bar.y - 4, 'text-anchor': 'middle' }, bar.value));
    if (i % every === 0) root.append(svg('text', { x: bar.x + bar.width / 2, y: height - padding + 14, 'text-anchor': 'middle' }, bar.label));
  });
  return root;
}
