// An analysis' run as it crosses from the worker to the page: its records
// packed in columns of one Int32Array, and its pane's line starts, so that
// a run of a million findings moves as a few blocks of memory rather than a
// million objects, and the page makes a record only when it shows one.

// The numbers of a record, in the order of its column block; the kind is
// an index into the run's `kinds`.
const kNumbers = ['pane_index', 'line', 'column', 'end_line', 'end_column', 'first_line', 'first_column'];
// Where a row's numbers stand: its line index, then its place (line,
// column) and its end's (end_line, end_column) one after another.
const kPaneIndex = 1 + kNumbers.indexOf('pane_index');
const kLine = 1 + kNumbers.indexOf('line');
export const kColumns = kNumbers.length + 1;

// The start of each line of a pane's text (CR LF after each), and one more
// entry where a line after the last would start.
export function lineStarts(text) {
  const starts = [0];
  for (let at = text.indexOf('\r\n'); at !== -1; at = text.indexOf('\r\n', at + 2)) starts.push(at + 2);
  if (starts[starts.length - 1] !== text.length) starts.push(text.length + 2);
  return Int32Array.from(starts);
}

// The line `i` of a pane's `text` whose line starts are `starts`.
export const paneLine = (text, starts, i) => text.slice(starts[i], starts[i + 1] - 2);

// The index in `findings` of the record on each of a pane's `count` lines,
// or -1. The engine gives each record its line's index (`pane_index`).
export function recordsByLine(count, findings) {
  const recordAt = new Int32Array(count).fill(-1);
  for (let i = 0; i < findings.length; ++i) recordAt[findings.at(i).pane_index] = i;
  return recordAt;
}

// The subjects of the records in the order `byPlace` as offsets in `text`
// (the editor's text, lines joined by LF, offsets counted in UTF-16 units
// as the editor counts them): a from and a to for each, in one array.
// `columns` holds the records' rows. A place past a line's end stands at
// that end, one past the last line at the text's end. One walk over the
// text, whatever the records.
function subjectOffsets(text, columns, byPlace) {
  const lineStart = [0];
  for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) lineStart.push(at + 1);
  const lineEnd = (line) => (line < lineStart.length ? lineStart[line] - 1 : text.length);
  const astral = /[\uD800-\uDFFF]/.test(text);
  // The last place found, from which the next one (never before it when
  // `byPlace` is in order) is walked to.
  let walkLine = 0;
  let walkColumn = 1;
  let walkAt = 0;
  const offsetOf = (line, column) => {
    if (line > lineStart.length) return text.length;
    const l = Math.max(1, line) - 1;
    const start = lineStart[l];
    const end = lineEnd(l + 1);
    if (!astral) return Math.min(start + column - 1, end);
    if (l !== walkLine || column < walkColumn) {
      walkLine = l;
      walkColumn = 1;
      walkAt = start;
    }
    for (; walkColumn < column && walkAt < end; ++walkColumn)
      walkAt += text.codePointAt(walkAt) > 0xffff ? 2 : 1;
    return walkAt;
  };
  const offsets = new Int32Array(byPlace.length * 2);
  for (let k = 0; k < byPlace.length; ++k) {
    const row = byPlace[k] * kColumns;
    const from = offsetOf(columns[row + kLine], columns[row + kLine + 1]);
    offsets[2 * k] = from;
    offsets[2 * k + 1] = Math.max(from, offsetOf(columns[row + kLine + 2], columns[row + kLine + 3]));
  }
  return offsets;
}

// The records of `count` rows in `columns` in the order of their places in
// the editor (line, then column). The engine gives them nearly always in
// that order already, which one look finds.
function inPlaceOrder(columns, count) {
  const byPlace = new Int32Array(count);
  let sorted = true;
  for (let i = 0; i < count; ++i) {
    byPlace[i] = i;
    if (i > 0 && comparePlaces(columns, i - 1, i) > 0) sorted = false;
  }
  return sorted ? byPlace : byPlace.sort((a, b) => comparePlaces(columns, a, b));
}

const comparePlaces = (columns, a, b) =>
  columns[a * kColumns + kLine] - columns[b * kColumns + kLine] ||
  columns[a * kColumns + kLine + 1] - columns[b * kColumns + kLine + 1];

// `run` (the engine's analysis of the editor's `text`) with its findings
// packed; `transfer` lists the buffers that postMessage can move instead
// of copying.
export function packRun(run, text) {
  const { findings, ...rest } = run;
  const kinds = [];
  const kindIndex = new Map();
  const columns = new Int32Array(findings.length * kColumns);
  findings.forEach((f, i) => {
    if (!kindIndex.has(f.kind)) {
      kindIndex.set(f.kind, kinds.length);
      kinds.push(f.kind);
    }
    const at = i * kColumns;
    columns[at] = kindIndex.get(f.kind);
    kNumbers.forEach((name, k) => {
      columns[at + 1 + k] = f[name] ?? -1;
    });
  });
  return packColumns({ ...rest, count: findings.length, kinds, columns }, text);
}

// The same for a run whose records the engine gave as columns already
// (`count`, `columns` and `kinds`, as engine.js's analyseColumns gives).
export function packColumns(run, text) {
  const { count, columns } = run;
  const byPlace = inPlaceOrder(columns, count);
  const starts = lineStarts(run.pane);
  const recordAt = new Int32Array(starts.length - 1).fill(-1);
  for (let i = 0; i < count; ++i) recordAt[columns[i * kColumns + kPaneIndex]] = i;
  const subjects = subjectOffsets(text, columns, byPlace);
  const packed = { ...run, byPlace, starts, recordAt, subjects };
  const transfer = [columns.buffer, byPlace.buffer, starts.buffer, recordAt.buffer, subjects.buffer];
  return { packed, transfer };
}

// The page's side of a packed run: the run's members, with `findings` that
// answers `length` and `at(i)` (a record as the engine wrote it) as an
// array does (its kind and numbers: the page shows no record's texts but
// the pane's), `byPlace`, the records' indices by their places, `starts`,
// the pane's line starts, `recordAt`, the record on each of its lines, and
// `subjects`, the records' subjects in the editor by their places.
export function unpackRun(packed) {
  const { count, kinds, columns, byPlace, ...run } = packed;
  const at = (i) => {
    const from = i * kColumns;
    const record = { kind: kinds[columns[from]] };
    kNumbers.forEach((key, k) => {
      const n = columns[from + 1 + k];
      if (n !== -1) record[key] = n;
    });
    return record;
  };
  run.findings = { length: count, at };
  run.byPlace = byPlace;
  return run;
}
