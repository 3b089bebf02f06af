// The workbench: window chrome, navigation and the page functions.
import { answerPageFunction, available, call, requestLink } from './ui/bridge.js';
import { basket } from './ui/basket.js';
import { copyText } from './ui/dom.js';
import { openLog, saveCampaign } from './ui/delivery_log.js';
import { BroadcastRunner } from './logic/broadcast_run.js';
import { readCompletion } from './logic/completion.js';
import * as account from './ui/account.js';
import * as search from './ui/search.js';
import * as deals from './ui/deals.js';
import * as importer from './ui/import.js';
import * as report from './ui/report.js';
import * as broadcast from './ui/broadcast.js';
import * as history from './ui/history.js';

const views = { account, search, deals, import: importer, report, broadcast, history };
const shown = new Set();
let current = '';

export function go(name) {
  if (!views[name]) return;
  current = name;
  for (const button of document.querySelectorAll('#sidebar [data-view]'))
    button.classList.toggle('active', button.dataset.view === name);
  for (const [key] of Object.entries(views))
    document.getElementById(`view-${key}`).hidden = key !== name;
  mountView(name);
  views[name].shown?.();
  document.getElementById('views').scrollTop = 0;
}

function mountView(name) {
  if (shown.has(name)) return;
  shown.add(name);
  views[name].mount(document.getElementById(`view-${name}`), context);
}

// The one broadcast under way, whichever tab or plan started it.
const broadcasts = new BroadcastRunner({
  requestLink,
  linked: (item, links) => { if (basket.has(item.id)) basket.update(item.id, links); },
  deliver: job => {
    if (!copyText(job.text)) throw new Error('没能把消息放到剪贴板');
    return call(job.kind === 'qq' ? 'hSendQQMsg' : 'hSendWxMsg', job.target) === 1;
  },
  openLog,
  save: saveCampaign,
});

const context = { go, basket, broadcasts, setAccountChip };

function setAccountChip(status) {
  const chip = document.getElementById('account-chip');
  chip.hidden = !status;
  if (status) {
    chip.className = `account-chip ${status.tone}`;
    chip.textContent = `推广位：${status.label}`;
  }
}

// The title bar moves the window once the pointer moves with the button
// held on it: a move begun on a plain click would keep the pointer with the
// window manager and swallow the second click of a double click.
const DRAG_THRESHOLD_PX = 3;

function windowChrome() {
  const bar = document.getElementById('titlebar');
  let press = null;
  bar.addEventListener('mousedown', event => {
    press = event.button === 0 && !event.target.closest('button') ? { x: event.screenX, y: event.screenY } : null;
  });
  bar.addEventListener('mousemove', event => {
    if (!press || !(event.buttons & 1)) return;
    if (Math.abs(event.screenX - press.x) < DRAG_THRESHOLD_PX && Math.abs(event.screenY - press.y) < DRAG_THRESHOLD_PX) return;
    press = null;
    call('hWMove');
  });
  addEventListener('mouseup', () => { press = null; });
  bar.addEventListener('dblclick', event => {
    if (!event.target.closest('button')) call('hWMax');
  });
  for (const button of bar.querySelectorAll('[data-window]'))
    button.addEventListener('click', () => call(button.dataset.window));
}

function navigation() {
  for (const button of document.querySelectorAll('#sidebar [data-view]'))
    button.addEventListener('click', () => go(button.dataset.view));
  const badge = document.getElementById('basket-badge');
  basket.subscribe(items => {
    badge.hidden = items.length === 0;
    badge.textContent = String(items.length);
  });
  document.getElementById('bridge-state').textContent = available() ? '' : '预览模式\n（不在程序中）';
}

// The maker's site could not be reached: the workbench is the face, with a
// short word about it.
function loadfail() {
  const banner = document.getElementById('banner');
  banner.hidden = false;
  banner.textContent = '暂时连不上禾风网站，已为您打开本地工作台，所有功能照常可用。';
}

windowChrome();
navigation();
answerPageFunction('loadfail', loadfail);
answerPageFunction('qqcomplate', (...args) => broadcasts.completed('qq', readCompletion(...args)));
answerPageFunction('wxcomplate', (...args) => broadcasts.completed('wx', readCompletion(...args)));
answerPageFunction('QQGroup', (...args) => broadcast.groupNotice(args));
go('account');
// Broadcast plans run at their times whether or not the tab was opened.
mountView('broadcast');
document.documentElement.dataset.ready = '1';

const tour = new URLSearchParams(location.search).get('tour');
if (tour) import('./ui/tour.js').then(module => module.run(tour, context));

