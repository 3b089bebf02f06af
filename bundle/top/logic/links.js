// A promotion-link request's answer in words: { ok, link } or a problem
// with its next step. No DOM here.
import { readLink } from './items.js';

// answer: { reply } from the program, { timeout: true } when it never
// called back, or { notPosted: true } when the request did not go out.
export function explainLinkAnswer(answer) {
  if (answer.timeout)
    return { ok: false, code: 'timeout', title: '转链没有回应', next: '推广位可能还没就绪：请到「账号」页点「检查」，状态为「已就绪」后再试。', action: 'account' };
  if (answer.notPosted)
    return { ok: false, code: 'bridge', title: '没能把转链请求交给程序', next: '请从禾风淘客助手里打开本页；如果已经是，请重启程序。' };
  return readLink(answer.reply);
}
