// The program's deal commands (the global VorlaneDeals, only in the
// program's own pages): short links followed off the window's thread, each
// answer handed back to this page through vorlaneDealResolved.

const runs = new Map(); // request → { links, answers, onEach, finish }
let nextRequest = 1;

export function dealsAvailable() {
  return typeof VorlaneDeals === 'object' && VorlaneDeals !== null;
}

function callDeals(name, argument) {
  if (!dealsAvailable() || typeof VorlaneDeals[name] !== 'function') return { error: 'unavailable' };
  const text = argument === undefined ? VorlaneDeals[name]() : VorlaneDeals[name](JSON.stringify(argument));
  try {
    return JSON.parse(text);
  } catch {
    return { error: 'no answer' };
  }
}

// Hosts the program counts as deal hosts besides the real ones.
export function extraDealHosts() {
  const answer = callDeals('hosts');
  return Array.isArray(answer.extraHosts) ? answer.extraHosts : [];
}

window.vorlaneDealResolved = answer => {
  const run = runs.get(answer?.request);
  if (!run) return;
  if (answer.done) {
    runs.delete(answer.request);
    run.finish();
    return;
  }
  const url = run.links[answer.index];
  if (url === undefined || run.answers.has(url)) return;
  run.answers.set(url, answer.itemId ? { itemId: String(answer.itemId) } : { reason: String(answer.reason ?? '短链接无法打开') });
  run.onEach();
};

// Answers Map url → { itemId } | { reason } once every link is answered or
// the run was cancelled. Without the program every link gets a reason.
export function resolveShortLinks(links, onEach = () => {}) {
  return new Promise(resolve => {
    const request = nextRequest++;
    const answers = new Map();
    const finish = () => resolve(answers);
    const accepted = callDeals('resolve', { request, links });
    if (!Number.isInteger(accepted.accepted)) {
      const reason = accepted.error === 'unavailable' ? '短链接只能在禾风淘客助手里解析' : '程序没有接受短链接解析';
      for (const url of links) { answers.set(url, { reason }); onEach(); }
      return finish();
    }
    runs.set(request, { links, answers, onEach, finish });
  });
}

// Stops every resolution under way; their runs end with what was answered.
export function cancelShortLinks() {
  for (const request of runs.keys()) callDeals('cancel', { request });
}
