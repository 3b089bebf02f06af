// What the user reads when the program answers with an outcome code or with
// nothing: what happened, and what to do next.

export const OUTCOMES = {
  nck: {
    title: '登录已失效',
    next: '请到「账号」页点击「登录淘宝联盟」重新登录，然后再试一次。',
    action: 'login',
  },
  ndk: {
    title: '平台拒绝了访问',
    next: '账号可能被限制访问。请登录淘宝联盟网站检查账号状态，稍后再试。',
    action: 'check',
  },
  ntk: {
    title: '访问太频繁，平台暂时限制了访问',
    next: '请等几分钟再试，期间不要反复点击。',
    action: 'wait',
  },
};

export function isOutcomeCode(text) {
  return typeof text === 'string' && Object.hasOwn(OUTCOMES, text);
}

// Reads a reply that should be JSON. Answers { ok: true, data } with the
// parsed object, or { ok: false, title, next, code } saying why not.
export function readReply(text, what) {
  if (text === undefined || text === null)
    return problem('bridge', `${what}：程序没有响应`, '请从禾风淘客助手里打开本页；如果已经是，请重启程序。');
  if (isOutcomeCode(text)) return { ok: false, code: text, ...OUTCOMES[text] };
  const trimmed = String(text).trim();
  if (trimmed === '')
    return problem('empty', `${what}：平台没有返回内容`, '可能是网络不通或登录已失效。请检查网络，到「账号」页确认已登录后再试。');
  if (!trimmed.startsWith('{') && !trimmed.startsWith('['))
    return problem('invalid', `${what}：平台返回了无法识别的内容`, '请稍后再试；如果一直这样，请重新登录。');
  try {
    return { ok: true, data: JSON.parse(trimmed) };
  } catch {
    return problem('invalid', `${what}：平台返回的内容不完整`, '请稍后再试。');
  }
}

function problem(code, title, next) {
  return { ok: false, code, title, next, action: code === 'empty' ? 'login' : 'retry' };
}

// A platform envelope that says no: { info: { ok: false, message } }.
export function refusal(data, what) {
  const info = data && typeof data === 'object' ? data.info : null;
  if (info && info.ok === false)
    return { ok: false, code: 'refused', title: `${what}：${info.message || '平台拒绝了请求'}`, next: '请检查输入后再试。' };
  if (data && data.ok === false && !info)
    return { ok: false, code: 'refused', title: `${what}：平台拒绝了请求`, next: '请检查输入后再试。' };
  return null;
}

// The promotion site and ad zone status that hGetTkInfo answers.
export const TK_STATUS = {
  0: { tone: 'warn', label: '未能查询', detail: '平台没有给出可用的回答，可能是网络不通或尚未登录。', next: '请先登录淘宝联盟账号，再点「重新检查」。', fix: null },
  1: { tone: 'good', label: '已就绪', detail: '推广站点「禾风淘客联盟」和推广位「禾风淘客推广位」都已就绪，可以转链和查看报表。', next: '', fix: null },
  2: { tone: 'warn', label: '缺少推广站点', detail: '账号里还没有名为「禾风淘客联盟」的推广站点。', next: '点「一键创建」，填写您的 QQ 号，程序会创建站点和推广位。', fix: 'site' },
  22: { tone: 'warn', label: '缺少推广位', detail: '推广站点已找到，但还没有名为「禾风淘客推广位」的推广位。', next: '点「一键创建」，程序会在站点下创建推广位。', fix: 'adzone' },
  3: { tone: 'bad', label: '拒绝访问', detail: OUTCOMES.ndk.title + '。', next: OUTCOMES.ndk.next, fix: null },
  4: { tone: 'bad', label: '未登录', detail: '淘宝联盟账号未登录或登录已过期。', next: '点「登录淘宝联盟」重新登录。', fix: 'login' },
  5: { tone: 'bad', label: '账号受限', detail: OUTCOMES.ntk.title + '。', next: OUTCOMES.ntk.next, fix: null },
};

export function explainTkStatus(value) {
  if (value === undefined || value === null)
    return { tone: 'bad', label: '程序没有响应', detail: '没有收到程序的回答。', next: '请重启禾风淘客助手。', fix: null, value };
  return { ...(TK_STATUS[value] ?? { tone: 'warn', label: `未知状态 ${value}`, detail: '程序返回了未知的状态。', next: '请重新检查。', fix: null }), value };
}

// The PID the program answers, or why there is none.
export function readPid(text) {
  const pid = String(text ?? '').trim();
  if (/^mm_\d+_\d+_\d+$/.test(pid)) return { ok: true, pid };
  if (isOutcomeCode(pid)) return { ok: false, code: pid, ...OUTCOMES[pid] };
  return { ok: false, code: 'none', title: '没有找到推广位的 PID', next: '请先在上面把推广站点和推广位设置好，再点「获取 PID」。' };
}

// hShowTkLogin's answer: the login window's result.
export function explainLogin(result) {
  if (result === 1) return { ok: true, title: '登录成功', next: '已登录淘宝联盟；推广站点和推广位的状态见下方。' };
  if (result === undefined || result === null) return { ok: false, title: '程序没有响应', next: '请重启禾风淘客助手后再试。' };
  return { ok: false, title: '登录窗口已关闭，没有完成登录', next: '需要时再点「登录淘宝联盟」。' };
}
