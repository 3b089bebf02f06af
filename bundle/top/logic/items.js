// One shape for an item, whether it comes from a search or a workbook, and
// the message templates filled from it.
import { stripHighlight, money, percent } from './text.js';
import { readReply, refusal } from './outcome.js';

export const TEMPLATE_FIELDS = ['title', 'price', 'coupon', 'commission', 'taoToken', 'shortUrl'];

export const DEFAULT_TEMPLATE = '【好物推荐】{title}\n券后价：{price} 元（{coupon}）\n淘口令：{taoToken}\n链接：{shortUrl}';

export function fromSearch(entry) {
  const price = money(entry.zkPrice ?? entry.reservePrice);
  const rate = percent(entry.tkRate);
  const fee = entry.tkCommFee !== undefined ? money(entry.tkCommFee)
    : money(Number(entry.zkPrice) * Number(entry.tkRate) / 100);
  const coupon = entry.couponInfo && entry.couponInfo !== '无' ? String(entry.couponInfo) : '';
  return {
    id: String(entry.auctionId ?? ''),
    title: stripHighlight(entry.title),
    pic: normaliseUrl(entry.pictUrl),
    url: normaliseUrl(entry.auctionUrl),
    shop: stripHighlight(entry.shopTitle ?? entry.nick ?? ''),
    price,
    rate,
    commission: fee,
    sales: Number(entry.biz30day ?? 0),
    coupon,
    memberId: String(entry.sellerId ?? entry.userId ?? ''),
    taoToken: '',
    shortUrl: '',
    source: 'search',
  };
}

export function fromRecord(record) {
  return {
    id: String(record.gid ?? ''),
    title: stripHighlight(record.name),
    pic: normaliseUrl(record.pic),
    url: normaliseUrl(record.url),
    shop: '',
    price: money(record.price) || String(record.price ?? ''),
    rate: percent(record.commissionRate) || String(record.commissionRate ?? ''),
    commission: money(record.commission) || String(record.commission ?? ''),
    sales: null,
    coupon: record.couponInfo && record.couponInfo !== '无' ? String(record.couponInfo) : '',
    taoToken: String(record.couponTaoToken || record.taoToken || ''),
    shortUrl: String(record.couponShotUrl || record.shortUrl || ''),
    highCommission: record.isHeightCom === true,
    source: 'sheet',
  };
}

function normaliseUrl(url) {
  const text = String(url ?? '').trim();
  return text.startsWith('//') ? 'https:' + text : text;
}

// The search answer: { ok, items, total } or why there are none.
export function readSearch(text) {
  const reply = readReply(text, '搜索');
  if (!reply.ok) return reply;
  const refused = refusal(reply.data, '搜索');
  if (refused) return refused;
  const list = reply.data?.data?.pageList;
  if (!Array.isArray(list)) return { ok: true, items: [], total: 0 };
  const items = list.map(fromSearch).filter(item => item.id);
  return { ok: true, items, total: Number(reply.data.data.head?.docsfound ?? items.length) };
}

// The link callback's second argument: the platform's object, or an
// outcome code / empty text as a string.
export function readLink(reply) {
  const parsed = typeof reply === 'string' ? readReply(reply, '转链') : { ok: true, data: reply };
  if (!parsed.ok) return parsed;
  const refused = refusal(parsed.data, '转链');
  if (refused) return refused;
  const data = parsed.data?.data ?? {};
  const link = {
    clickUrl: data.clickUrl ?? '',
    shortUrl: data.couponShortLinkUrl || data.shortLinkUrl || '',
    taoToken: data.couponLinkTaoToken || data.taoToken || '',
    couponUrl: data.couponLink ?? '',
  };
  if (!link.shortUrl && !link.taoToken && !link.clickUrl)
    return { ok: false, code: 'empty', title: '转链：平台没有给出链接', next: '请到「账号」页确认推广位已就绪后再试。' };
  return { ok: true, link };
}

// Fills {title} {price} {coupon} {commission} {taoToken} {shortUrl}; other
// braces stay as typed.
// A converted deal message (item.message) goes out as it is.
export function fillTemplate(template, item) {
  if (item?.message) return String(item.message);
  return String(template).replace(/\{(\w+)\}/g, (whole, name) =>
    TEMPLATE_FIELDS.includes(name) ? String(item?.[name] ?? '') : whole);
}

// The fields a template uses that the item does not have yet.
export function missingFields(template, item) {
  const used = new Set();
  for (const match of String(template).matchAll(/\{(\w+)\}/g))
    if (TEMPLATE_FIELDS.includes(match[1])) used.add(match[1]);
  return [...used].filter(name => !String(item?.[name] ?? '').trim());
}

// Whether an item needs a promotion link before a message can use it.
export function needsLink(template, item) {
  if (item?.message) return false;
  return missingFields(template, item).some(name => name === 'taoToken' || name === 'shortUrl');
}
