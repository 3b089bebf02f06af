// Which rows of a long list are worth drawing: those in view and a few on
// either side, so that a list of 10,000 groups costs a few dozen elements.
// No DOM here.

// Rows [start, end) of `count` rows of `rowPx` each, for a view `viewPx`
// high scrolled to `scrollTop`, with `spare` rows beyond each edge.
export function visibleRows(scrollTop, viewPx, rowPx, count, spare = 5) {
  const first = Math.floor(Math.max(0, scrollTop) / rowPx);
  const shown = Math.ceil(Math.max(viewPx, rowPx) / rowPx) + 1;
  const start = Math.max(0, Math.min(first, count) - spare);
  const end = Math.min(count, first + shown + spare);
  return { start, end: Math.max(start, end) };
}
