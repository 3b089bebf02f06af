// Reads the script literals the program answers with (product records with
// bare keys, name lists) without evaluating them: a value is only data.

export class LiteralError extends Error {}

export function parseLiteral(text) {
  const reader = new Reader(String(text));
  reader.space();
  const value = reader.value();
  reader.space();
  if (!reader.end()) reader.fail('trailing text');
  return value;
}

const ESCAPES = { '"': '"', "'": "'", '\\': '\\', '/': '/', b: '\b', f: '\f', n: '\n', r: '\r', t: '\t', v: '\v', 0: '\0' };

class Reader {
  constructor(text) { this.text = text; this.at = 0; }
  end() { return this.at >= this.text.length; }
  peek() { return this.text[this.at]; }
  fail(what) { throw new LiteralError(`${what} at ${this.at}`); }
  space() { while (!this.end() && /\s/.test(this.peek())) this.at++; }
  expect(c) { if (this.peek() !== c) this.fail(`expected ${c}`); this.at++; }

  value() {
    const c = this.peek();
    if (c === '{') return this.object();
    if (c === '[') return this.array();
    if (c === '"' || c === "'") return this.string();
    return this.word();
  }

  object() {
    const out = {};
    this.expect('{');
    this.space();
    if (this.peek() === '}') { this.at++; return out; }
    for (;;) {
      this.space();
      const key = this.peek() === '"' || this.peek() === "'" ? this.string() : this.name();
      this.space();
      this.expect(':');
      this.space();
      out[key] = this.value();
      this.space();
      if (this.peek() === ',') { this.at++; continue; }
      this.expect('}');
      return out;
    }
  }

  array() {
    const out = [];
    this.expect('[');
    this.space();
    if (this.peek() === ']') { this.at++; return out; }
    for (;;) {
      this.space();
      out.push(this.value());
      this.space();
      if (this.peek() === ',') { this.at++; continue; }
      this.expect(']');
      return out;
    }
  }

  name() {
    const match = /^[A-Za-z_$][\w$]*/.exec(this.text.slice(this.at));
    if (!match) this.fail('expected a key');
    this.at += match[0].length;
    return match[0];
  }

  word() {
    const match = /^(true|false|null|-?\d+(\.\d+)?([eE][+-]?\d+)?)/.exec(this.text.slice(this.at));
    if (!match) this.fail('unexpected character');
    this.at += match[0].length;
    if (match[0] === 'true') return true;
    if (match[0] === 'false') return false;
    if (match[0] === 'null') return null;
    return Number(match[0]);
  }

  string() {
    const quote = this.peek();
    this.at++;
    let out = '';
    while (!this.end()) {
      const c = this.text[this.at++];
      if (c === quote) return out;
      if (c !== '\\') { out += c; continue; }
      const e = this.text[this.at++];
      if (e === 'u' || e === 'x') {
        const size = e === 'u' ? 4 : 2;
        const hex = this.text.slice(this.at, this.at + size);
        if (!/^[0-9a-fA-F]+$/.test(hex) || hex.length !== size) this.fail('bad escape');
        out += String.fromCharCode(parseInt(hex, 16));
        this.at += size;
      } else if (e in ESCAPES) {
        out += ESCAPES[e];
      } else if (e === '\n') {
        // a line continuation
      } else {
        out += e ?? '';
      }
    }
    this.fail('unterminated string');
  }
}

// A list of names such as ["A.lnk","B.lnk"]. Names are not always escaped,
// so a list that is not a well-formed literal is split at its quotes.
export function parseNameList(text) {
  const trimmed = String(text ?? '').trim();
  if (!trimmed.startsWith('[') || !trimmed.endsWith(']')) return null;
  // Most lists are JSON, which the engine reads many times faster (a group
  // folder may hold 10,000 names); JSON strings mean the same as literal ones.
  try {
    const list = JSON.parse(trimmed);
    if (Array.isArray(list) && list.every(name => typeof name === 'string')) return list;
  } catch {
    // not JSON: read as a literal below
  }
  try {
    const list = parseLiteral(trimmed);
    if (Array.isArray(list) && list.every(name => typeof name === 'string')) return list;
  } catch (error) {
    if (!(error instanceof LiteralError)) throw error;
  }
  const inner = trimmed.slice(1, -1).trim();
  if (inner === '') return [];
  if (!inner.startsWith('"') || !inner.endsWith('"')) return null;
  return inner.slice(1, -1).split('","');
}
