// The page's side of the engine (velmaro-engine.js, built from the analyses'
// own C++ sources): bytes and texts in, the engine's answers out. Every rule
// lives in the engine; this only moves bytes across.

import { kColumns } from './records.js';

export const Mode = Object.freeze({ Both: 0, Lexical: 1, Syntactic: 2, All: 3 });

// `createModule` is the engine's createVelmaroEngine, `wasm` the bytes of
// velmaro-engine.wasm or the WebAssembly.Module compiled from them (which
// starts an engine without compiling again).
export async function startEngine(createModule, wasm) {
  const m = await createModule(
    wasm instanceof WebAssembly.Module
      ? {
          instantiateWasm(imports, started) {
            WebAssembly.instantiate(wasm, imports).then(started);
            return {};
          },
        }
      : { wasmBinary: wasm },
  );
  const encoder = new TextEncoder();
  const decoder = new TextDecoder('utf-8', { fatal: true });

  // Copies the bytes in, calls `name`, and copies its answer out. A function
  // that `frees` its input frees it itself.
  const call = (name, bytes, { frees = false } = {}, ...rest) => {
    const at = m._malloc(bytes.length + 1);
    if (!at) throw new Error('sin memoria para el texto');
    try {
      m.HEAPU8.set(bytes, at);
      const answer = m[`_${name}`](at, bytes.length, ...rest);
      return m.HEAPU8.slice(answer, answer + m._velmaro_result_size());
    } finally {
      if (!frees) m._free(at);
    }
  };
  // The parts of `which` ('column' or 'pane') one after another: take(n)
  // copies out the next `n` elements as one array of `Type`.
  const parts = (which, Type) => {
    let part = 0;
    let at = 0;
    const count = m[`_velmaro_${which}_parts`]();
    const view = (i) =>
      new Type(m.HEAPU8.buffer, m[`_velmaro_${which}_part`](i), m[`_velmaro_${which}_part_size`](i));
    return (n) => {
      const out = new Type(n);
      for (let filled = 0; filled < n; ) {
        if (part >= count) throw new Error('el motor dio menos datos de los que anunció');
        const from = view(part);
        const piece = from.subarray(at, at + n - filled);
        out.set(piece, filled);
        filled += piece.length;
        at += piece.length;
        if (at === from.length) {
          ++part;
          at = 0;
        }
      }
      return out;
    };
  };
  const json = (bytes) => JSON.parse(decoder.decode(bytes));

  const answer = (name) => {
    const at = m[`_${name}`]();
    return json(m.HEAPU8.subarray(at, at + m._velmaro_result_size()));
  };
  const kinds = answer('velmaro_kinds');
  const kindIds = kinds.map((k) => k.kind);

  return {
    // A file's bytes: { text (CR LF line ends), encoding, line_ends, binary }.
    open: (bytes) => {
      const text = decoder.decode(call('velmaro_open', bytes));
      const at = m._velmaro_opened();
      return { text, ...json(m.HEAPU8.subarray(at, at + m._velmaro_result_size())) };
    },
    // The analyses of `mode` on the editor's text: { analyses: [...], clean }.
    analyse: (text, mode) => json(call('velmaro_analyse', encoder.encode(text), { frees: true }, mode)),
    // The same, a syntactic analysis with the text's first `notes` as rows
    // of numbers as the records' (their kinds' indices in `noteKinds`) and
    // their `note_count`; each analysis with its records as a `count` and `columns`,
    // an Int32Array of a row for each record (its kind's index in `kinds`,
    // then the numbers records.js lists), the `kinds`' names, and its pane
    // as UTF-8 bytes, `paneBytes`, in place of `pane`.
    analyseColumns: (text, mode) => {
      const result = json(call('velmaro_analyse', encoder.encode(text), { frees: true }, mode | 4));
      const rows = parts('column', Int32Array);
      const panes = parts('pane', Uint8Array);
      for (const a of result.analyses) {
        a.kinds = kindIds;
        a.columns = rows(a.count * kColumns);
        a.paneBytes = panes(a.pane_size);
        delete a.pane_size;
        if (a.notes) a.notes = Int32Array.from(a.notes.flat());
      }
      return result;
    },
    // The size of the engine's memory, which keeps the most it ever held.
    memory: () => m.HEAPU8.buffer.byteLength,
    // The bytes of the file that "Guardar como..." writes of the text.
    save: (text) => call('velmaro_save', encoder.encode(text)),
    // The kinds of finding: { kind, name, analysis, title, explanation }.
    kinds,
    // The kinds of note: { kind, name, title, explanation }.
    noteKinds: answer('velmaro_note_kinds'),
    kindById: new Map(kinds.map((k) => [k.kind, k])),
    // The windows' texts by the names of the page's elements ("&" before an
    // access key), and `members`, the members' names.
    texts: answer('velmaro_texts'),
  };
}
