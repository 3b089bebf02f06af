// Small helpers for building the workbench's elements.

export function h(tag, attrs = {}, ...children) {
  const element = document.createElement(tag);
  for (const [key, value] of Object.entries(attrs ?? {})) {
    if (value === undefined || value === null || value === false) continue;
    if (key.startsWith('on')) element.addEventListener(key.slice(2).toLowerCase(), value);
    else if (key === 'class') element.className = value;
    else if (key === 'style' && typeof value === 'object') Object.assign(element.style, value);
    else if (key in element && typeof value !== 'string') element[key] = value;
    else element.setAttribute(key, value === true ? '' : value);
  }
  append(element, children);
  return element;
}

function append(element, children) {
  for (const child of children.flat(Infinity)) {
    if (child === undefined || child === null || child === false) continue;
    element.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
}

export function replace(element, ...children) {
  element.replaceChildren();
  append(element, children);
  return element;
}

const ICONS = {
  search: '<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5L21 21"/>',
  sheet: '<path d="M5 3h9l5 5v13H5z"/><path d="M14 3v5h5M8 13h8M8 17h8"/>',
  chart: '<path d="M4 20V10M10 20V4M16 20v-7M22 20H2"/>',
  send: '<path d="M3 11l17-7-5 17-4-7z"/><path d="M11 14l4-4"/>',
  user: '<circle cx="12" cy="8" r="4"/><path d="M4 21c0-4.4 3.6-7 8-7s8 2.6 8 7"/>',
  folder: '<path d="M3 6h6l2 2h10v11H3z"/>',
};

export function icon(name) {
  const span = document.createElement('span');
  span.innerHTML = `<svg viewBox="0 0 24 24">${ICONS[name] ?? ''}</svg>`;
  return span.firstChild;
}

// An empty state: what is missing, and the one thing to do next.
export function emptyState({ art = 'search', title, text, action }) {
  return h('div', { class: 'empty' },
    h('div', { class: 'art' }, icon(art)),
    h('h3', {}, title),
    h('p', {}, text),
    action ? h('button', { class: 'btn primary', type: 'button', onclick: action.run }, action.label) : null);
}

// A problem the user can act on: the explanation, its next step, and a
// button for that step when there is one.
export function problemBox(explanation, actions = {}, tone = '') {
  const action = actions[explanation.action];
  return h('div', { class: `problem ${tone}`, role: 'alert', 'data-code': explanation.code ?? '' },
    h('b', {}, explanation.title),
    h('span', {}, explanation.next),
    action ? h('div', {}, h('button', { class: 'btn small', type: 'button', onclick: action.run }, action.label)) : null);
}

export function working(text) {
  return h('div', { class: 'working' }, h('span', { class: 'spinner' }), h('span', {}, text),
    h('div', { class: 'progress indeterminate', style: { flex: '1', maxWidth: '240px' } }, h('i')));
}

export function progressBar() {
  const fill = h('i');
  const bar = h('div', { class: 'progress' }, fill);
  bar.set = fraction => { fill.style.width = `${Math.round(Math.max(0, Math.min(1, fraction)) * 100)}%`; };
  return bar;
}

// Sent commands hold the page until the program answers: let the browser
// paint the "working" state first.
export function nextPaint() {
  return new Promise(resolve => requestAnimationFrame(() => setTimeout(resolve, 16)));
}

export function toast(text, tone = '') {
  const box = document.getElementById('toasts');
  const note = h('div', { class: `toast ${tone}` }, text);
  box.append(note);
  setTimeout(() => note.remove(), 4000);
}

export function copyText(text) {
  const area = h('textarea', { style: { position: 'fixed', left: '-9999px', top: '0' } });
  area.value = text;
  document.body.append(area);
  area.select();
  let copied = false;
  try {
    copied = document.execCommand('copy');
  } finally {
    area.remove();
  }
  return copied;
}
