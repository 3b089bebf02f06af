// 群发's message: the items picked for it, the template with its fields,
// and a preview filled from the first item.
import { h, replace, emptyState } from './dom.js';
import { DEFAULT_TEMPLATE, TEMPLATE_FIELDS, fillTemplate, missingFields, needsLink } from '../logic/items.js';

export const FIELD_LABELS = { title: '标题', price: '价格', coupon: '优惠券', commission: '佣金', taoToken: '淘口令', shortUrl: '短链接' };

// busy() tells whether a broadcast is under way (items stay put meanwhile).
export function composer(ctx, { busy }) {
  const basketBox = h('div');
  const template = h('textarea', { id: 'template', rows: 6, oninput: renderPreview });
  template.value = DEFAULT_TEMPLATE;
  const preview = h('div', { class: 'preview', id: 'preview' });
  const note = h('div', { class: 'small muted', style: { marginTop: '6px' } });

  function insertField(field) {
    const at = template.selectionStart ?? template.value.length;
    template.value = template.value.slice(0, at) + `{${field}}` + template.value.slice(template.selectionEnd ?? at);
    template.focus();
    template.selectionStart = template.selectionEnd = at + field.length + 2;
    renderPreview();
  }

  function renderBasket() {
    const items = ctx.basket.items;
    if (!items.length)
      return replace(basketBox, emptyState({ art: 'send', title: '还没有待发商品', text: '到「选品」搜索商品，或到「导入」打开商品表，把商品加入群发。', action: { label: '去选品', run: () => ctx.go('search') } }));
    return replace(basketBox, h('div', { class: 'basket', id: 'basket' }, items.map(item => h('div', { class: 'entry', 'data-id': item.id },
      item.pic ? h('img', { src: item.pic, alt: '' }) : h('img', { alt: '' }),
      h('span', { class: 'name' }, item.title),
      h('span', { class: 'muted' }, `¥${item.price}`),
      item.taoToken || item.shortUrl ? h('span', { class: 'pill' }, '已转链') : h('span', { class: 'pill gray' }, '发送前自动转链'),
      h('button', { class: 'btn small', type: 'button', disabled: busy(), onclick: () => ctx.basket.remove(item.id) }, '移除')))));
  }

  function renderPreview() {
    const item = ctx.basket.items[0];
    if (!item) {
      preview.textContent = fillTemplate(template.value, Object.fromEntries(TEMPLATE_FIELDS.map(f => [f, `〔${FIELD_LABELS[f]}〕`])));
      note.textContent = '加入商品后显示真实内容。';
      return;
    }
    preview.textContent = fillTemplate(template.value, item);
    const missing = missingFields(template.value, item).filter(f => f !== 'taoToken' && f !== 'shortUrl');
    const linkNote = needsLink(template.value, item) ? '淘口令和短链接会在发送前自动生成。' : '';
    note.textContent = [missing.length ? `这件商品没有：${missing.map(f => FIELD_LABELS[f]).join('、')}，发送时留空。` : '', linkNote].join(' ');
  }

  return {
    basketCard: h('div', { class: 'card' }, h('h2', {}, '待发商品', h('span', { class: 'hint' }, '在「选品」或「导入」里加入')), basketBox),
    templateCard: h('div', { class: 'card' }, h('h2', {}, '消息模板'),
      h('div', { class: 'composer' },
        h('div', {},
          h('div', { class: 'chips' }, TEMPLATE_FIELDS.map(field => h('button', { type: 'button', onclick: () => insertField(field) }, `{${field}} ${FIELD_LABELS[field]}`))),
          template),
        h('div', {}, h('div', { class: 'small muted', style: { margin: '6px 0' } }, '预览（第一件待发商品）'), preview, note))),
    template: () => template.value,
    render() { renderBasket(); renderPreview(); },
  };
}
