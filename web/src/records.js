// An analysis' run as it crosses from the worker to the page: its records
// packed in columns of one Int32Array, and its pane's line starts, so that
// a run of a million findings moves as a few blocks of memory rather than a
// million objects, and the page makes a record only when it shows one.

// The numbers of a record, in the order of its column block; the kind is
// an index into the run's `kinds`.
const kNumbers = ['pane_index', 'line', 'column', 'end_line', 'end_column', 'first_line', 'first_column'];
const kWidth = kNumbers.length + 1;

// The start of each line of a pane's text (CR LF after each), and one more
// entry where a line after the last would start.
export function lineStarts(text) {
  const starts = [0];
  for (let at = text.indexOf('\r\n'); at !== -1; at = text.indexOf('\r\n', at + 2)) starts.push(at + 2);
  if (starts[starts.length - 1] !== text.length) starts.push(text.length + 2);
  return Int32Array.from(starts);
}

// `run` (the engine's) with its findings packed; `transfer` lists the
// buffers that postMessage can move instead of copying.
export function packRun(run) {
  const { findings, ...rest } = run;
  const kinds = [];
  const kindIndex = new Map();
  const columns = new Int32Array(findings.length * kWidth);
  findings.forEach((f, i) => {
    if (!kindIndex.has(f.kind)) {
      kindIndex.set(f.kind, kinds.length);
      kinds.push(f.kind);
    }
    const at = i * kWidth;
    columns[at] = kindIndex.get(f.kind);
    kNumbers.forEach((name, k) => {
      columns[at + 1 + k] = f[name] ?? -1;
    });
  });
  // The records in the order of their places in the editor, for the
  // underline of what is in view.
  const byPlace = Int32Array.from(findings.keys()).sort(
    (a, b) => findings[a].line - findings[b].line || findings[a].column - findings[b].column,
  );
  const packed = { ...rest, count: findings.length, kinds, columns, byPlace, starts: lineStarts(run.pane) };
  return { packed, transfer: [columns.buffer, byPlace.buffer, packed.starts.buffer] };
}

// The page's side of a packed run: the run's members, with `findings` that
// answers `length` and `at(i)` (a record as the engine wrote it) as an
// array does (its kind and numbers: the page shows no record's texts but
// the pane's), and `byPlace`, the records' indices by their places.
export function unpackRun(packed) {
  const { count, kinds, columns, byPlace, ...run } = packed;
  const at = (i) => {
    const from = i * kWidth;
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
