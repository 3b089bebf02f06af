// The completion call after a delivery: qqcomplate() / wxcomplate() with no
// argument (delivered, not confirmed), or with {"ok":true} or
// {"ok":false,"reason":...}, as an object or as its JSON text.

const REASONS = {
  'no-window': { title: '没有找到聊天窗口', next: '请确认 QQ/微信已登录，群快捷方式能打开这个群的聊天窗口。' },
  'not-focused': { title: '聊天窗口没能切到前台', next: '发送时请不要操作键盘鼠标，也不要让其他窗口挡住聊天窗口。' },
  'no-shortcut': { title: '群快捷方式不存在', next: '请点「打开群文件夹」，把这个群的快捷方式放进去。' },
  covered: { title: '聊天窗口的输入框被其他窗口挡住', next: '请移开或关闭挡在聊天窗口上的窗口（如置顶的窗口）后重试。' },
};

export function readCompletion(...args) {
  if (args.length === 0 || args[0] === undefined) return { status: 'sent', confirmed: false };
  let outcome = args[0];
  if (typeof outcome === 'string') {
    try {
      outcome = JSON.parse(outcome);
    } catch {
      return { status: 'sent', confirmed: false };
    }
  }
  if (!outcome || typeof outcome !== 'object') return { status: 'sent', confirmed: false };
  if (outcome.ok === true) return { status: 'landed', confirmed: true };
  if (outcome.ok === false) {
    const reason = String(outcome.reason ?? '');
    const known = REASONS[reason] ?? { title: reason ? `发送失败（${reason}）` : '发送失败', next: '请检查聊天窗口后重试。' };
    return { status: 'failed', confirmed: true, reason, ...known };
  }
  return { status: 'sent', confirmed: false };
}
