// 账号: sign in, the promotion site and ad zone with a one-click fix, the PID.
import { call } from './bridge.js';
import { h, replace, problemBox, working, nextPaint, toast, copyText } from './dom.js';
import { explainTkStatus, explainLogin, readPid } from '../logic/outcome.js';

let ctx;
const el = {};
const state = { status: null, pid: '' };

export function mount(root, context) {
  ctx = context;
  el.login = h('div');
  el.status = h('div');
  el.pid = h('div');
  replace(root,
    h('h1', {}, '账号'),
    h('p', { class: 'lead' }, '登录淘宝联盟账号，检查推广站点和推广位；转链、报表都要用到它们。'),
    h('div', { class: 'card' },
      h('h2', {}, '淘宝联盟账号'),
      h('div', { class: 'row' },
        h('button', { class: 'btn primary', type: 'button', id: 'login-button', onclick: signIn }, '登录淘宝联盟'),
        h('span', { class: 'muted' }, '在弹出的登录窗口里完成登录，窗口会自动关闭。')),
      el.login),
    h('div', { class: 'card' },
      h('h2', {}, '推广站点与推广位', h('span', { class: 'hint' }, '站点「禾风淘客联盟」· 推广位「禾风淘客推广位」')),
      el.status),
    h('div', { class: 'card' },
      h('h2', {}, '推广位 PID', h('span', { class: 'hint' }, '形如 mm_xxx_xxx_xxx，群发和其他工具里会用到')),
      el.pid));
  renderStatus();
  renderPid();
}

export async function signIn() {
  replace(el.login, working('登录窗口已打开，请在窗口中完成登录…'));
  await nextPaint();
  const result = explainLogin(call('hShowTkLogin'));
  replace(el.login, h('div', { class: result.ok ? 'problem ok' : 'problem warn', 'data-outcome': result.ok ? 'signed-in' : 'not-signed-in' },
    h('b', {}, result.title), h('span', {}, result.next)));
  if (result.ok) await check();
  return result;
}

export async function check() {
  replace(el.status, working('正在向淘宝联盟查询推广站点和推广位…'));
  await nextPaint();
  state.status = explainTkStatus(call('hGetTkInfo'));
  ctx.setAccountChip(state.status);
  renderStatus();
  return state.status;
}

export async function fix() {
  const status = state.status;
  if (!status?.fix || status.fix === 'login') return status;
  const qq = el.qq ? el.qq.value.trim() : '';
  if (status.fix === 'site' && !/^\d{5,12}$/.test(qq)) {
    el.qqProblem.hidden = false;
    el.qq.focus();
    return status;
  }
  replace(el.status, working(status.fix === 'site' ? '正在创建推广站点和推广位…' : '正在创建推广位…'));
  await nextPaint();
  call('hautoCreateTk', qq);
  // The command answers nothing of its own: look again to see what it made.
  state.status = explainTkStatus(call('hGetTkInfo'));
  ctx.setAccountChip(state.status);
  renderStatus(status.value !== state.status.value || state.status.value === 1 ? '' :
    '创建没有成功：平台可能拒绝了请求。请登录淘宝联盟网站检查账号（需要已完成实名认证的推广者账号）后再试。');
  if (state.status.value === 1) toast('推广站点和推广位已就绪');
  return state.status;
}

function renderStatus(failure = '') {
  const status = state.status;
  if (!status) {
    replace(el.status,
      h('div', { class: 'status' }, h('div', { class: 'dot' }, '?'),
        h('div', {}, h('h3', {}, '尚未检查'), h('p', {}, '登录后点「检查」，看看账号里是否已有程序要用的推广站点和推广位。'))),
      h('div', { class: 'row', style: { marginTop: '12px' } },
        h('button', { class: 'btn primary', type: 'button', id: 'check-button', onclick: check }, '检查')));
    return;
  }
  el.qq = null;
  const fixRow = status.fix === 'site' || status.fix === 'adzone'
    ? h('div', { class: 'row', style: { marginTop: '12px' } },
      status.fix === 'site' ? [h('label', {}, '您的 QQ 号 '), el.qq = h('input', { class: 'input', id: 'qq-input', placeholder: '创建推广站点需要填写', inputmode: 'numeric', style: { width: '180px' } })] : null,
      h('button', { class: 'btn primary', type: 'button', id: 'fix-button', onclick: fix }, '一键创建'))
    : null;
  el.qqProblem = h('div', { class: 'problem warn', hidden: true }, h('b', {}, '请填写正确的 QQ 号'), '5 到 12 位数字，平台创建推广站点时要求填写。');
  const action = status.fix === 'login' ? h('button', { class: 'btn primary', type: 'button', onclick: signIn }, '登录淘宝联盟') : null;
  replace(el.status,
    h('div', { class: 'status', 'data-status': String(status.value) },
      h('div', { class: `dot ${status.tone}` }, status.tone === 'good' ? '✓' : '!'),
      h('div', {}, h('h3', {}, status.label), h('p', {}, status.detail), status.next ? h('p', {}, status.next) : null)),
    failure ? h('div', { class: 'problem' }, h('b', {}, '没有创建成功'), failure) : null,
    fixRow, el.qqProblem,
    h('div', { class: 'row', style: { marginTop: '12px' } },
      action,
      h('button', { class: 'btn', type: 'button', id: 'check-button', onclick: check }, '重新检查')));
}

export async function fetchPid() {
  replace(el.pid, working('正在查找推广位的 PID（推广位较多时需要一点时间）…'));
  await nextPaint();
  const answer = readPid(call('hGetMmid'));
  state.pid = answer.ok ? answer.pid : '';
  renderPid(answer);
  return answer;
}

function renderPid(answer) {
  const button = h('button', { class: 'btn', type: 'button', id: 'pid-button', onclick: fetchPid }, state.pid ? '重新获取' : '获取 PID');
  if (!answer) {
    replace(el.pid, h('div', { class: 'row' }, h('span', { class: 'muted' }, '推广位就绪后即可获取。'), button));
    return;
  }
  if (!answer.ok) {
    replace(el.pid, problemBox(answer, { login: { label: '登录淘宝联盟', run: signIn } }, 'warn'), button);
    return;
  }
  replace(el.pid, h('div', { class: 'row' },
    h('span', { class: 'mono', id: 'pid-text', style: { fontSize: '15px' } }, answer.pid),
    h('button', { class: 'btn small', type: 'button', onclick: () => toast(copyText(answer.pid) ? '已复制 PID' : '复制失败，请手动选中复制', '') }, '复制'),
    button));
}
