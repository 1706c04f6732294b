// An analysis' run as it crosses from the worker to the page: of each
// record, only what the page uses (its kind, and its subject as offsets in
// the editor's text), its pane as its UTF-8 bytes with the start of each
// line, so that a run of a million findings moves as a few blocks of memory
// rather than a million objects or a string of twice the pane's bytes, and
// the page makes a record, or decodes a line, only when it shows one. The
// engine's rows of numbers stay in the worker.
//
// A pane that holds records holds nothing else, one line for each record in
// the order of the records (the engine writes it so): the record of the
// pane's line i is the run's record i.

// The numbers of a record, in the order of its row after its kind, which is
// an index into the run's `kinds`.
const kNumbers = ['line', 'column', 'end_line', 'end_column'];
const kLine = 1 + kNumbers.indexOf('line');
export const kColumns = kNumbers.length + 1;

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// A pane's text as the page keeps it.
export const paneBytes = (text) => encoder.encode(text);

// The start of each line of a pane's `bytes` (CR LF after each), and one
// more entry where a line after the last would start.
export function lineStarts(bytes) {
  const starts = [0];
  for (let at = bytes.indexOf(13); at !== -1; at = bytes.indexOf(13, at + 1))
    if (bytes[at + 1] === 10) starts.push(at + 2);
  if (starts[starts.length - 1] !== bytes.length) starts.push(bytes.length + 2);
  return Int32Array.from(starts);
}

// The line `i` of a pane's `bytes` whose line starts are `starts`.
export const paneLine = (bytes, starts, i) => decoder.decode(bytes.subarray(starts[i], starts[i + 1] - 2));

// The whole pane as text.
export const paneText = (bytes) => decoder.decode(bytes);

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

// `run` (the engine's analysis of the editor's `text`, its records and pane
// as the checker's JSON has them) packed; `transfer` lists the buffers that
// postMessage can move instead of copying.
export function packRun(run, text) {
  const { findings, pane, ...rest } = run;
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
      columns[at + 1 + k] = f[name];
    });
  });
  return packColumns({ ...rest, count: findings.length, kinds, columns, paneBytes: paneBytes(pane) }, text);
}

// The same for a run whose records the engine gave as columns already
// (`count`, `columns`, `kinds` and `paneBytes`, as engine.js's
// analyseColumns gives). The packed run holds `kindOf`, each record's
// kind's index in `kinds`; `subjects`, the subjects in the order of their
// places; and `placeOf`, each record's place in that order (null when the
// records are in that order already, as nearly always).
export function packColumns(run, text) {
  const { columns, ...rest } = run;
  const { count } = run;
  const starts = lineStarts(run.paneBytes);
  if (count !== 0 && count !== starts.length - 1)
    throw new Error(`el motor dio ${count} hallazgos para ${starts.length - 1} líneas`);
  const kindOf = new Uint8Array(count);
  for (let i = 0; i < count; ++i) kindOf[i] = columns[i * kColumns];
  const byPlace = inPlaceOrder(columns, count);
  const subjects = subjectOffsets(text, columns, byPlace);
  let placeOf = null;
  if (byPlace.some((record, k) => record !== k)) {
    placeOf = new Int32Array(count);
    byPlace.forEach((record, k) => {
      placeOf[record] = k;
    });
  }
  const packed = { ...rest, kindOf, starts, subjects, placeOf };
  const transfer = [kindOf.buffer, run.paneBytes.buffer, starts.buffer, subjects.buffer];
  if (placeOf) transfer.push(placeOf.buffer);
  return { packed, transfer };
}

// The notes of a run, given as `rows` like the records' (the note kind's
// index among `noteKinds`, the place, the subject's end), as the page lists
// them: { kind, line, column, from, to }, with the subject's offsets in
// `text` as the records' are found.
export function packNotes(rows, text, noteKinds) {
  const count = rows.length / kColumns;
  const offsets = subjectOffsets(text, rows, Int32Array.from({ length: count }, (_, i) => i));
  return Array.from({ length: count }, (_, i) => ({
    kind: noteKinds[rows[i * kColumns]].kind,
    line: rows[i * kColumns + kLine],
    column: rows[i * kColumns + kLine + 1],
    from: offsets[2 * i],
    to: offsets[2 * i + 1],
  }));
}

// The page's side of a packed run: the run's members, with `findings` that
// answers `length` and `at(i)`, the record on the pane's line i: its kind
// and its subject's offsets in the editor's text when it was analysed
// ({ kind, from, to }; the page shows no record's texts but the pane's);
// `paneBytes` and `starts`, the pane and its line starts; and `subjects`,
// the records' subjects by their places.
export function unpackRun(packed) {
  const { count, kinds, kindOf, placeOf, ...run } = packed;
  const at = (i) => {
    const k = placeOf ? placeOf[i] : i;
    return { kind: kinds[kindOf[i]], from: run.subjects[2 * k], to: run.subjects[2 * k + 1] };
  };
  run.findings = { length: count, at };
  return run;
}
