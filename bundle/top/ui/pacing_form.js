// 群发's pacing and duplicate guard, kept by the store for next time, and
// this run's choice to pass the guard by.
import { h, replace } from './dom.js';
import { storeAvailable, storeCall } from './store.js';
import { DEFAULT_SETTINGS, readPacingForm } from '../logic/pacing.js';
import { describePacing } from '../logic/plans.js';

// onChange() runs when the settings or the guard choice changed.
export function pacingForm({ onChange }) {
  let settings = DEFAULT_SETTINGS;
  let force = false;
  const stored = storeCall('settings');
  if (!stored.error) settings = { ...DEFAULT_SETTINGS, ...stored };

  const root = h('details', { class: 'pacing', id: 'pacing' });
  const field = (id, value, width = '64px') => h('input', { id, type: 'number', min: 0, value, style: { width } });
  const { pacing, guardHours } = settings;
  const inputs = {
    minGap: field('pace-min', pacing.minGap), maxGap: field('pace-max', pacing.maxGap), perHour: field('pace-hour', pacing.perHour),
    quietOn: h('input', { id: 'quiet-on', type: 'checkbox', checked: Boolean(pacing.quiet) }),
    quietStart: h('input', { id: 'quiet-start', type: 'time', value: pacing.quiet?.start ?? '23:00' }),
    quietEnd: h('input', { id: 'quiet-end', type: 'time', value: pacing.quiet?.end ?? '07:30' }),
    guard: field('guard-hours', guardHours),
  };
  const forceBox = h('input', { id: 'force', type: 'checkbox', checked: force });
  const problem = h('div', { class: 'small bad-text', id: 'pacing-problem' });
  const summary = h('span', { class: 'muted' });
  const describe = () => {
    summary.textContent = `${describePacing(settings.pacing)}；${force ? '这次忽略重复保护' : settings.guardHours > 0 ? `${settings.guardHours} 小时内不重复发送` : '重复保护已关闭'}`;
  };

  const save = () => {
    const read = readPacingForm({
      minGap: inputs.minGap.value, maxGap: inputs.maxGap.value, perHour: inputs.perHour.value, guard: inputs.guard.value,
      quietOn: inputs.quietOn.checked, quietStart: inputs.quietStart.value, quietEnd: inputs.quietEnd.value,
    });
    if (!read.ok) { problem.textContent = read.problem; return; }
    const answer = storeAvailable() ? storeCall('saveSettings', read.settings) : read.settings;
    if (answer.error) { problem.textContent = `没有保存：${answer.error}`; return; }
    problem.textContent = '';
    settings = { ...DEFAULT_SETTINGS, ...answer };
    describe();
    onChange();
  };
  for (const input of Object.values(inputs)) input.addEventListener('change', save);
  forceBox.addEventListener('change', () => { force = forceBox.checked; describe(); onChange(); });
  describe();
  replace(root,
    h('summary', {}, h('b', {}, '发送节奏与重复保护 '), summary),
    h('div', { class: 'pacing-form' },
      h('label', {}, '每条之间随机等待 ', inputs.minGap, ' – ', inputs.maxGap, ' 秒'),
      h('label', {}, '每小时最多 ', inputs.perHour, ' 条（0 为不限）'),
      h('label', {}, inputs.quietOn, ' 免打扰：', inputs.quietStart, ' 至 ', inputs.quietEnd, ' 不发送'),
      h('label', {}, '重复保护：同一件商品 ', inputs.guard, ' 小时内不再发到同一个群（0 为关闭）'),
      h('label', {}, forceBox, ' 这次忽略重复保护，全部发送'),
      problem));

  return { element: root, pacing: () => settings.pacing, force: () => force };
}
