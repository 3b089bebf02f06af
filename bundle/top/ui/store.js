// The program's local store (campaigns and the delivery log): a second
// global, present only in the program's own pages.

export function storeAvailable() {
  return typeof VorlaneStore === 'object' && VorlaneStore !== null;
}

// Calls a store function with a JSON argument; answers the parsed reply, or
// { error } when the store is not there or refused.
export function storeCall(name, argument) {
  if (!storeAvailable() || typeof VorlaneStore[name] !== 'function')
    return { error: '本地记录不可用（不在程序中运行）' };
  const text = argument === undefined ? VorlaneStore[name]() : VorlaneStore[name](JSON.stringify(argument));
  if (typeof text !== 'string' || text === '') return { error: '程序没有回答' };
  try {
    return JSON.parse(text);
  } catch {
    return { error: '程序的回答无法读取' };
  }
}
