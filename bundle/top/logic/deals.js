// Finding the Taobao and Tmall items in a pasted deal message ("线报"), so
// each link or tao-token can be replaced in place by the user's own.
//
// findDealLinks(text) returns the findings in text order, each
//   { kind: 'item', id, text, start, end }  a link that shows the item id
//   { kind: 'short', text, start, end }     a link whose item must be resolved
//   { kind: 'token', text, start, end }     a tao-token
// with text === input.slice(start, end).

// Hosts whose pages name the item in their address.
const ITEM_DOMAINS = ['taobao.com', 'tmall.com', 'tmall.hk'];
// Hosts of links that only redirect to an item.
const SHORT_HOSTS = ['m.tb.cn', 'tb.cn', 's.click.taobao.com', 'uland.taobao.com', 'e22a.com'];
const SHORT_DOMAINS = ['tb.cn', 'e22a.com'];

// Item ids of today's listings are 9 digits or longer; a shorter id right at
// a line break is taken as a link cut in two by a chat window.
const MIN_WHOLE_ID_DIGITS = 9;
const MAX_ID_DIGITS = 20;

const URL_CHAR = /[A-Za-z0-9\-._~:/?#[\]@!$&'()*+,;=%]/;
const CANDIDATE = /(?<![A-Za-z0-9.\-@])(?:https?:\/\/)?(?:[A-Za-z0-9-]+\.)+[A-Za-z]{2,}(?::\d{1,5})?(?:[/?#][A-Za-z0-9\-._~:/?#[\]@!$&'()*+,;=%]*)?/gi;
const TRAILING = /[.,;:!?'"\])}*]$/;
const CONNECTOR = /[/?&=.#\-_%]$/;

// Tao-token delimiters: the same sign on both sides, or a bracket pair.
const TOKEN_SIGNS = '￥¥$€₤£¢₳₴₰₵₲₭₣₱';
const TOKEN_PAIRS = [['(', ')'], ['（', '）'], ['《', '《'], ['《', '》']];
const TOKEN_BODY = '[A-Za-z0-9]{6,16}';

//
// options.extraHosts: further hosts (a setting of the program, e.g. an
// emulated platform on loopback) whose http(s) links count as deal links:
// an item link when they show an item id, else a short link.
export function findDealLinks(text, options = {}) {
  const input = String(text ?? '');
  const found = findLinks(input);
  const extra = findExtraHostLinks(input, options.extraHosts ?? [])
    .filter((e) => !found.some((l) => e.start < l.end && l.start < e.end));
  const links = [...found, ...extra];
  const tokens = findTokens(input).filter((t) => !links.some((l) => t.start < l.end && l.start < t.end));
  return [...links, ...tokens].sort((a, b) => a.start - b.start);
}

function findExtraHostLinks(input, hosts) {
  const names = hosts.map((h) => String(h).toLowerCase()).filter((h) => /^[a-z0-9.-]+$/.test(h));
  if (!names.length) return [];
  const pattern = new RegExp(`(?<![A-Za-z0-9.\\-@])https?://(?:${names.map(escapeRegExp).join('|')})(?::\\d{1,5})?(?:[/?#][A-Za-z0-9\\-._~:/?#[\\]@!$&'()*+,;=%]*)?`, 'gi');
  const found = [];
  let match;
  while ((match = pattern.exec(input)) !== null) {
    const text = trimTrailing(match[0]);
    if (!hasPath(text)) continue;
    const id = itemIdOf(text);
    found.push(id ? { kind: 'item', id, text, start: match.index, end: match.index + text.length }
      : { kind: 'short', text, start: match.index, end: match.index + text.length });
  }
  return found;
}

function findLinks(input) {
  const found = [];
  CANDIDATE.lastIndex = 0;
  let match;
  while ((match = CANDIDATE.exec(input)) !== null) {
    const start = match.index;
    let end = start + trimTrailing(match[0]).length;
    let finding = classify(input.slice(start, end));
    const joined = joinAcrossBreak(input, start, end, finding);
    if (joined) {
      end = joined.end;
      finding = joined.finding;
      CANDIDATE.lastIndex = Math.max(CANDIDATE.lastIndex, end);
    }
    if (finding) found.push({ ...finding, text: input.slice(start, end), start, end });
  }
  return found;
}

// A chat window may break a long link across two lines. The two pieces are
// joined only where the first cannot be whole on its own.
function joinAcrossBreak(input, start, end, finding) {
  const rest = input.slice(end);
  const brk = /^\r?\n/.exec(rest);
  if (!brk) return null;
  const head = input.slice(start, end);
  if (!looksCut(head, finding)) return null;
  const tailStart = end + brk[0].length;
  let tailEnd = tailStart;
  while (tailEnd < input.length && URL_CHAR.test(input[tailEnd])) tailEnd += 1;
  const tail = trimTrailing(input.slice(tailStart, tailEnd));
  if (!tail) return null;
  const whole = classify(head + tail);
  if (!whole) return null;
  if (finding && finding.kind === 'item' && whole.id === finding.id) return null;
  return { end: tailStart + tail.length, finding: whole };
}

function looksCut(head, finding) {
  if (CONNECTOR.test(head)) return true;
  if (!finding) return isTaobaoHost(hostOf(head));
  if (finding.kind === 'item') return /\d$/.test(head) && finding.id.length < MIN_WHOLE_ID_DIGITS && head.endsWith(finding.id);
  return false;
}

function trimTrailing(url) {
  let text = url;
  while (TRAILING.test(text)) {
    const last = text[text.length - 1];
    if (last === ')' && count(text, '(') >= count(text, ')')) break;
    text = text.slice(0, -1);
  }
  return text;
}

function count(text, ch) {
  return text.split(ch).length - 1;
}

function hostOf(url) {
  const withoutScheme = url.replace(/^https?:\/\//i, '');
  return withoutScheme.split(/[/?#:]/, 1)[0].toLowerCase();
}

function inDomain(host, domain) {
  return host === domain || host.endsWith('.' + domain);
}

function isTaobaoHost(host) {
  return ITEM_DOMAINS.some((d) => inDomain(host, d)) || isShortHost(host);
}

function isShortHost(host) {
  return SHORT_HOSTS.includes(host) || SHORT_DOMAINS.some((d) => inDomain(host, d));
}

// What one candidate address is: an item link, a short link, or nothing.
function classify(url) {
  const host = hostOf(url);
  if (isShortHost(host)) return hasPath(url) ? { kind: 'short' } : null;
  if (!ITEM_DOMAINS.some((d) => inDomain(host, d))) return null;
  const id = itemIdOf(url);
  return id ? { kind: 'item', id } : null;
}

function hasPath(url) {
  const afterHost = url.replace(/^https?:\/\//i, '').replace(/^[^/?#]*/, '');
  return afterHost.replace(/^\/+/, '').length > 0;
}

function itemIdOf(url) {
  const afterHost = url.replace(/^https?:\/\//i, '').replace(/^[^/?#]*/, '');
  const [pathPart, ...queryParts] = afterHost.split('?');
  const path = pathPart.split('#')[0];
  const inPath = /^\/(?:i|item\/)(\d{1,20})\.html?$/i.exec(path);
  if (inPath) return inPath[1];
  if (!/\/(?:item|detail)\.html?$/i.test(path)) return null;
  const query = queryParts.join('?').split('#')[0];
  for (const pair of query.split('&')) {
    const [rawName, value = ''] = pair.split('=');
    const name = rawName.replace(/^amp;/, '').toLowerCase();
    if (name !== 'id' && name !== 'itemid' && name !== 'item_id') continue;
    const digits = new RegExp(`^\\d{1,${MAX_ID_DIGITS}}$`).exec(value);
    if (digits) return digits[0];
  }
  return null;
}

function findTokens(input) {
  const found = [];
  const signs = [...TOKEN_SIGNS].map(escapeRegExp).join('|');
  const pairs = TOKEN_PAIRS.map(([open, close]) => `${escapeRegExp(open)}${TOKEN_BODY}${escapeRegExp(close)}`).join('|');
  const pattern = new RegExp(`(${signs})${TOKEN_BODY}\\1|${pairs}`, 'gu');
  let match;
  while ((match = pattern.exec(input)) !== null) {
    const body = match[0].slice(1, -1);
    if (!/[A-Za-z]/.test(body) || !/\d/.test(body)) continue;
    found.push({ kind: 'token', text: match[0], start: match.index, end: match.index + match[0].length });
  }
  return found;
}

function escapeRegExp(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

// What the user chose to put in place of each item link.
export const REPLACE_WITH = ['short', 'token', 'both'];

export const UNREADABLE_TOKEN = '无法识别的淘口令';
export const UNREADABLE_TOKEN_HINT = '打开这件商品，复制它的链接粘贴进来代替口令，或把口令删掉';

// The message with every finding replaced in place by the user's own link.
//   findings     findDealLinks(text), short links given their resolved `id`
//   conversions  item id -> { ok, shortUrl, taoToken, reason } (the promotion
//                link flow's answer), absent while pending
//   options      { replaceWith: 'short'|'token'|'both', drop: Set of item ids
//                  to take out, dropTokens: foreign tokens taken out,
//                  confirmed: the user sends despite tokens left }
// Every character outside the findings is kept. The message is held back
// while another publisher's token or link would go out under the user's name.
export function rewriteDeal(text, findings, conversions, options = {}) {
  const replaceWith = REPLACE_WITH.includes(options.replaceWith) ? options.replaceWith : 'short';
  const drop = options.drop ?? new Set();
  const changes = findings.map((finding) => changeFor(finding, conversions, replaceWith, drop, options));
  let out = '';
  let at = 0;
  for (const change of changes) {
    out += text.slice(at, change.start) + change.to;
    at = change.end;
  }
  out += text.slice(at);
  const foreign = changes.filter((c) => c.status === 'token' || c.status === 'failed' || c.status === 'pending');
  const tokensLeft = changes.filter((c) => c.status === 'token').length;
  return {
    text: out,
    changes,
    tokensLeft,
    heldBack: foreign.some((c) => c.status !== 'token') || (tokensLeft > 0 && !options.confirmed),
  };
}

function changeFor(finding, conversions, replaceWith, drop, options) {
  const base = { start: finding.start, end: finding.end, from: finding.text, kind: finding.kind, id: finding.id ?? '' };
  if (finding.kind === 'token') {
    return options.dropTokens ? { ...base, to: '', status: 'dropped' }
      : { ...base, to: finding.text, status: 'token', note: UNREADABLE_TOKEN };
  }
  if (!finding.id) return { ...base, to: finding.text, status: 'failed', note: finding.reason || '短链接没有解析出商品' };
  if (drop.has(finding.id)) return { ...base, to: '', status: 'dropped' };
  const answer = conversions.get(finding.id);
  if (!answer) return { ...base, to: finding.text, status: 'pending' };
  if (!answer.ok) return { ...base, to: finding.text, status: 'failed', note: answer.reason || '这件商品不能推广' };
  const own = ownLink(answer, replaceWith);
  if (!own) return { ...base, to: finding.text, status: 'failed', note: '没有拿到推广链接' };
  return { ...base, to: own, status: 'converted' };
}

function ownLink(answer, replaceWith) {
  const shortUrl = String(answer.shortUrl ?? '').trim();
  const taoToken = String(answer.taoToken ?? '').trim();
  if (replaceWith === 'token') return taoToken || shortUrl;
  if (replaceWith === 'both') return [shortUrl, taoToken].filter(Boolean).join(' ');
  return shortUrl || taoToken;
}

// A pasted batch: messages separated by one or more blank lines.
export function splitDeals(text) {
  return String(text ?? '').replace(/\r\n/g, '\n').split(/\n[ \t\u3000]*\n+/).map((m) => m.trim()).filter(Boolean);
}

export const MAX_DEAL_BYTES = 64 * 1024;

// Why a paste cannot be converted, or '' when it can.
export function dealTextProblem(text) {
  const value = String(text ?? '');
  if (!value.trim()) return '先粘贴一条线报';
  if (new TextEncoder().encode(value).length > MAX_DEAL_BYTES) return '线报太长（超过 64 KB），请分几次粘贴';
  if (value.includes('\uFFFD')) return '这段文字里有无法识别的字符（可能不是 UTF-8 编码），请从原处重新复制';
  return '';
}
