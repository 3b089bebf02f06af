// 选品: item search with a result grid and per-item actions.
import { call, requestLink } from './bridge.js';
import { h, replace, problemBox, working, emptyState, nextPaint, toast, copyText } from './dom.js';
import { readSearch } from '../logic/items.js';
import { explainLinkAnswer } from '../logic/links.js';
import { readReply, refusal } from '../logic/outcome.js';
import { count } from '../logic/text.js';

let ctx;
const el = {};
const state = { items: [], query: '' };

export function mount(root, context) {
  ctx = context;
  el.query = h('input', { class: 'input', id: 'search-input', placeholder: '输入商品关键词，例如：普洱茶', style: { flex: '1', minWidth: '240px' },
    onkeydown: event => { if (event.key === 'Enter') search(); } });
  el.results = h('div');
  replace(root,
    h('h1', {}, '选品'),
    h('p', { class: 'lead' }, '在淘宝联盟的商品库里搜索，转链、查看推广计划，把好商品加入群发。'),
    h('div', { class: 'card' }, h('div', { class: 'row' },
      el.query, h('button', { class: 'btn primary', type: 'button', id: 'search-button', onclick: () => search() }, '搜索'))),
    el.results);
  ctx.basket.subscribe(() => markQueued());
  renderResults();
}

export function shown() { el.query?.focus(); }

const outcomeActions = () => ({
  login: { label: '去登录', run: () => ctx.go('account') },
  retry: { label: '再搜一次', run: () => search() },
  wait: { label: '稍后再搜', run: () => search() },
});

export async function search(text) {
  if (text !== undefined) el.query.value = text;
  const query = el.query.value.trim();
  if (!query) {
    el.query.focus();
    return renderResults({ ok: false, code: 'input', title: '请输入要搜索的关键词', next: '例如商品名、品牌或类目。' });
  }
  state.query = query;
  replace(el.results, h('div', { class: 'card' }, working(`正在搜索「${query}」…`)));
  await nextPaint();
  const answer = readSearch(call('hSearch', query));
  state.items = answer.ok ? answer.items : [];
  renderResults(answer);
  return answer;
}

function renderResults(answer) {
  if (!answer) {
    replace(el.results, emptyState({ art: 'search', title: '还没有搜索', text: '在上方输入关键词开始选品；搜索结果会显示价格、佣金和优惠券。' }));
    return;
  }
  if (!answer.ok) {
    replace(el.results, problemBox(answer, outcomeActions(), answer.code === 'input' ? 'warn' : ''));
    return;
  }
  if (!answer.items.length) {
    replace(el.results, emptyState({ art: 'search', title: `没有找到「${state.query}」相关的商品`, text: '换一个更短或更常见的关键词试试。' }));
    return;
  }
  replace(el.results,
    h('div', { class: 'row', style: { margin: '0 0 10px' } },
      h('span', { class: 'muted', id: 'search-count' }, `共找到 ${answer.total} 件商品，显示 ${answer.items.length} 件`)),
    h('div', { class: 'grid', id: 'search-grid' }, answer.items.map(card)));
  markQueued();
}

function card(item) {
  const extra = h('div', { class: 'extra', hidden: true });
  const node = h('div', { class: 'item', 'data-id': item.id },
    h('div', { class: 'pic', style: item.pic ? { backgroundImage: `url("${item.pic.replace(/["\\\n]/g, encodeURIComponent)}")` } : {} },
      item.coupon ? h('span', { class: 'coupon' }, item.coupon) : null),
    h('div', { class: 'body' },
      h('div', { class: 'title', title: item.title }, item.title),
      h('div', { class: 'price' }, h('small', {}, '¥'), item.price),
      h('div', { class: 'meta' }, h('span', {}, `佣金 ${item.rate} · ¥${item.commission}`), h('span', {}, `月销 ${count(item.sales)}`)),
      item.shop ? h('div', { class: 'meta' }, h('span', {}, item.shop)) : null),
    h('div', { class: 'actions' },
      h('button', { class: 'btn small primary', type: 'button', 'data-act': 'queue', onclick: () => toggleQueue(item) }, '加入群发'),
      h('button', { class: 'btn small', type: 'button', 'data-act': 'link', onclick: () => convert(item, extra) }, '转链'),
      h('button', { class: 'btn small', type: 'button', onclick: () => campaigns(item, extra) }, '推广计划'),
      h('button', { class: 'btn small', type: 'button', onclick: () => shopInfo(item, extra) }, '店铺'),
      h('button', { class: 'btn small', type: 'button', onclick: () => saveImage(item, extra) }, '存图'),
      h('button', { class: 'btn small', type: 'button', onclick: () => openItem(item) }, '打开')),
    extra);
  return node;
}

function markQueued() {
  for (const node of el.results?.querySelectorAll('.item') ?? []) {
    const queued = ctx.basket.has(node.dataset.id);
    node.classList.toggle('queued', queued);
    const button = node.querySelector('[data-act="queue"]');
    if (button) button.textContent = queued ? '已加入群发' : '加入群发';
  }
}

function toggleQueue(item) {
  if (ctx.basket.has(item.id)) ctx.basket.remove(item.id);
  else {
    ctx.basket.add({ ...item });
    toast('已加入群发，可到「群发」页编辑消息');
  }
}

function show(extra, ...children) {
  extra.hidden = false;
  replace(extra, ...children);
}

export async function convert(item, extra) {
  show(extra, working('正在转链…'));
  const answer = explainLinkAnswer(await requestLink(item.id));
  if (!answer.ok) {
    show(extra, problemBox(answer, { account: { label: '去检查推广位', run: () => ctx.go('account') }, login: { label: '去登录', run: () => ctx.go('account') } }));
    return answer;
  }
  item.taoToken = answer.link.taoToken;
  item.shortUrl = answer.link.shortUrl;
  ctx.basket.update(item.id, { taoToken: item.taoToken, shortUrl: item.shortUrl });
  show(extra,
    h('div', { 'data-link': item.id }, h('b', {}, '淘口令 '), h('span', { class: 'selectable' }, answer.link.taoToken || '（无）')),
    h('div', {}, h('b', {}, '短链接 '), h('span', { class: 'selectable' }, answer.link.shortUrl || '（无）')),
    h('div', { class: 'row', style: { marginTop: '6px' } },
      h('button', { class: 'btn small', type: 'button', onclick: () => toast(copyText(`${item.title}\n${answer.link.taoToken}\n${answer.link.shortUrl}`) ? '已复制' : '复制失败') }, '复制文案')));
  return answer;
}

async function campaigns(item, extra) {
  show(extra, working('正在查询推广计划…'));
  await nextPaint();
  const reply = readReply(call('hGetCommoncampaignbyitemid', item.id), '推广计划');
  const refused = reply.ok ? refusal(reply.data, '推广计划') : null;
  if (!reply.ok || refused) return show(extra, problemBox(refused ?? reply, { login: { label: '去登录', run: () => ctx.go('account') } }));
  const list = Array.isArray(reply.data?.data) ? reply.data.data : [];
  if (!list.length) return show(extra, h('span', { class: 'muted' }, '这件商品没有可申请的推广计划，按通用佣金推广即可。'));
  show(extra, list.map(plan => h('div', { class: 'row', style: { justifyContent: 'space-between', padding: '3px 0' } },
    h('span', {}, `${plan.CampaignName ?? '计划'} · ${plan.commissionRate ?? ''} · ${plan.Properties ?? ''}`),
    plan.Exist ? h('span', { class: 'pill gray' }, '已申请')
      : h('button', { class: 'btn small', type: 'button', onclick: event => apply(plan, event.target) }, '申请'))));
}

async function apply(plan, button) {
  button.disabled = true;
  button.textContent = '申请中…';
  await nextPaint();
  const text = call('hApplyforcommoncampaign', JSON.stringify({ campId: String(plan.CampaignID ?? ''), keeperid: String(plan.ShopKeeperID ?? ''), applyreason: '长期稳定推广，希望合作' }));
  const reply = readReply(text, '申请推广计划');
  const refused = reply.ok ? refusal(reply.data, '申请推广计划') : null;
  if (!reply.ok || refused) {
    const why = refused ?? reply;
    button.disabled = false;
    button.textContent = '重试申请';
    toast(`${why.title}。${text === '' ? '登录可能已失效，请到「账号」页重新登录。' : why.next}`, 'bad');
    return;
  }
  button.replaceWith(h('span', { class: 'pill' }, reply.data?.data?.status ?? '已提交'));
}

async function shopInfo(item, extra) {
  if (!item.memberId) return show(extra, h('span', { class: 'muted' }, '这件商品没有店铺信息。'));
  show(extra, working('正在查询店铺推广信息…'));
  await nextPaint();
  const reply = readReply(call('hPromotioninfo', item.memberId), '店铺推广信息');
  const refused = reply.ok ? refusal(reply.data, '店铺推广信息') : null;
  if (!reply.ok || refused) return show(extra, problemBox(refused ?? reply, { login: { label: '去登录', run: () => ctx.go('account') } }));
  const info = reply.data?.data ?? {};
  show(extra, h('div', {}, `掌柜 ${info.nick ?? '—'} · 推广商品 ${info.promotionCount ?? '—'} 件 · 平均佣金 ${info.avgCommissionRate ?? '—'}`));
}

async function saveImage(item, extra) {
  if (!item.pic) return show(extra, h('span', { class: 'muted' }, '这件商品没有图片。'));
  show(extra, working('正在保存图片…'));
  await nextPaint();
  const path = call('hGetImg', item.pic);
  if (!path) return show(extra, problemBox({ title: '图片没有保存下来', next: '可能是网络不通，请稍后再试。' }));
  show(extra, h('div', {}, h('b', {}, '图片已保存到 '), h('span', { class: 'selectable mono' }, path)));
}

function openItem(item) {
  if (!item.url) return toast('这件商品没有链接', 'bad');
  call('hOpenUrl', item.url);
  toast('已在浏览器中打开商品页');
}
