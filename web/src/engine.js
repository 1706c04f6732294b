// The page's side of the engine (velmaro-engine.js, built from the analyses'
// own C++ sources): bytes and texts in, the engine's answers out. Every rule
// lives in the engine; this only moves bytes across.

import { kColumns } from './records.js';

export const Mode = Object.freeze({ Both: 0, Lexical: 1, Syntactic: 2, All: 3 });

// `createModule` is the engine's createVelmaroEngine, `wasm` the bytes of
// velmaro-engine.wasm.
export async function startEngine(createModule, wasm) {
  const m = await createModule({ wasmBinary: wasm });
  const encoder = new TextEncoder();
  const decoder = new TextDecoder('utf-8', { fatal: true });

  // Copies the bytes in, calls `name`, and copies its answer out.
  const call = (name, bytes, ...rest) => {
    const at = m._malloc(bytes.length + 1);
    if (!at) throw new Error('sin memoria para el texto');
    try {
      m.HEAPU8.set(bytes, at);
      const answer = m[`_${name}`](at, bytes.length, ...rest);
      return m.HEAPU8.slice(answer, answer + m._velmaro_result_size());
    } finally {
      m._free(at);
    }
  };
  const json = (bytes) => JSON.parse(decoder.decode(bytes));

  const answer = (name) => {
    const at = m[`_${name}`]();
    return json(m.HEAPU8.subarray(at, at + m._velmaro_result_size()));
  };
  const kinds = answer('velmaro_kinds');
  const kindIds = kinds.map((k) => k.kind);

  return {
    // A file's bytes: { text (CR LF line ends), encoding, line_ends }.
    open: (bytes) => {
      const text = decoder.decode(call('velmaro_open', bytes));
      const at = m._velmaro_opened();
      return { text, ...json(m.HEAPU8.subarray(at, at + m._velmaro_result_size())) };
    },
    // The analyses of `mode` on the editor's text: { analyses: [...], clean }.
    analyse: (text, mode) => json(call('velmaro_analyse', encoder.encode(text), mode)),
    // The same, each analysis with its records as a `count` and `columns`,
    // an Int32Array of a row for each record (its kind's index in `kinds`,
    // then the numbers records.js lists), and the `kinds`' names.
    analyseColumns: (text, mode) => {
      const result = json(call('velmaro_analyse', encoder.encode(text), mode | 4));
      const all = new Int32Array(m.HEAPU8.buffer, m._velmaro_columns(), m._velmaro_columns_size());
      const panes = m._velmaro_panes();
      let from = 0;
      let paneFrom = panes;
      for (const a of result.analyses) {
        a.kinds = kindIds;
        a.columns = all.slice(from, (from += a.count * kColumns));
        a.pane = decoder.decode(m.HEAPU8.subarray(paneFrom, (paneFrom += a.pane_size)));
        delete a.pane_size;
      }
      return result;
    },
    // The bytes of the file that "Guardar como..." writes of the text.
    save: (text) => call('velmaro_save', encoder.encode(text)),
    // The kinds of finding: { kind, name, analysis, title, explanation }.
    kinds,
    kindById: new Map(kinds.map((k) => [k.kind, k])),
    // The windows' texts by the names of the page's elements ("&" before an
    // access key), and `members`, the members' names.
    texts: answer('velmaro_texts'),
  };
}
