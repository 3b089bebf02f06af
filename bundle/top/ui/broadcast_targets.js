// 群发's targets: the QQ groups (shortcuts in the group folder) and the
// open WeChat chats, each with a box to tick.
import { call } from './bridge.js';
import { h, replace, toast } from './dom.js';
import { parseNameList } from '../logic/literal.js';
import { groupName } from '../logic/queue.js';
import { debounce } from '../logic/debounce.js';
import { visibleRows } from '../logic/visible_rows.js';

// The group folder's notices come in bursts (one per entry: 10,000
// shortcuts made at once send 10,000): the list is read again once a burst
// has been quiet this long, and at least this often while it lasts.
export const GROUP_NOTICE_QUIET_MS = 150;
export const GROUP_NOTICE_MAX_WAIT_MS = 1000;

// The lists draw only the rows in view: a folder may hold thousands of
// groups, and ten thousand checkboxes take the page seconds to lay out.
const ROW_PX = 30;
const VIEW_PX = 170;

const EMPTY = {
  qq: { title: '群文件夹里还没有群', text: '在 QQ 里把群聊「发送到桌面快捷方式」，再把快捷方式放进群文件夹；放进去后列表自动更新。' },
  wx: { title: '没有找到打开的微信聊天窗口', text: '在微信里把要发送的聊天拖出成独立窗口（双击会话），然后点「刷新」。' },
};

// onChange() runs when the ticked targets change.
export function targetLists({ onChange }) {
  const boxes = { qq: h('div'), wx: h('div') };
  const names = { qq: [], wx: [] };
  const checked = new Set();

  const extras = {
    qq: () => [
      h('button', { class: 'btn small', type: 'button', onclick: () => { call('hOpenDir'); toast('已打开群文件夹'); } }, '打开群文件夹'),
      h('button', { class: 'btn small', type: 'button', id: 'qq-refresh', onclick: loadQQ }, '刷新')],
    wx: () => [h('button', { class: 'btn small', type: 'button', id: 'wx-refresh', onclick: loadWx }, '刷新')],
  };

  function render(kind) {
    const box = boxes[kind];
    const list = names[kind];
    const tools = h('div', { class: 'row', style: { marginTop: '8px' } }, extras[kind]());
    if (list === null)
      return replace(box, h('div', { class: 'problem warn' }, h('b', {}, '程序没有给出列表'), '请重启禾风淘客助手后再试。'), tools);
    if (!list.length)
      return replace(box, h('div', { class: 'empty', style: { padding: '14px 8px' } }, h('h3', {}, EMPTY[kind].title), h('p', { class: 'small' }, EMPTY[kind].text)), tools);
    return replace(box, checklist(kind, list), tools);
  }

  function checklist(kind, list) {
    const rows = h('div', { class: 'rows', style: { height: `${list.length * ROW_PX}px` } });
    let drawn = null;
    const draw = () => {
      const { start, end } = visibleRows(view.scrollTop, view.clientHeight || VIEW_PX, ROW_PX, list.length);
      if (drawn && drawn.start === start && drawn.end === end) return;
      drawn = { start, end };
      replace(rows, list.slice(start, end).map((name, i) => {
        const key = `${kind}:${name}`;
        return h('label', { style: { top: `${(start + i) * ROW_PX}px`, height: `${ROW_PX}px` }, title: name },
          h('input', { type: 'checkbox', 'data-target': key, checked: checked.has(key) }), h('span', {}, name));
      }));
    };
    // One listener for the whole list.
    const view = h('div', { class: 'checklist virtual', 'data-kind': kind, 'data-count': list.length, style: { maxHeight: `${VIEW_PX}px` },
      onscroll: draw,
      onchange: event => {
        const key = event.target.dataset?.target;
        if (!key) return;
        if (event.target.checked) checked.add(key); else checked.delete(key);
        onChange();
      } }, rows);
    draw();
    return view;
  }

  function loadQQ() {
    const list = parseNameList(call('hGetQQGroup'));
    names.qq = list ? list.map(groupName) : null;
    render('qq');
  }

  function loadWx() {
    const list = parseNameList(call('hGetWXGroup'));
    names.wx = list ? list.filter(name => name !== '') : null;
    render('wx');
  }

  const notices = debounce(loadQQ, { quietMs: GROUP_NOTICE_QUIET_MS, maxWaitMs: GROUP_NOTICE_MAX_WAIT_MS });

  return {
    qq: boxes.qq,
    wx: boxes.wx,
    load() {
      if (notices.pending) notices.flush(); else loadQQ();
      loadWx();
    },
    // A change in the group folder: the list is read again (it holds only
    // the shortcuts, whereas notices come for every entry).
    groupNotice() { notices.call(); },
    // The ticked targets, in the order shown.
    chosen() {
      const targets = [];
      for (const kind of ['qq', 'wx'])
        for (const name of names[kind] ?? []) if (checked.has(`${kind}:${name}`)) targets.push({ kind, name });
      return targets;
    },
  };
}
