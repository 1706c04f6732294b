// The analyses off the page's main thread: a worker of its own holds an
// engine and answers each request, its text in parts ({ id, part }) and
// then { id, mode } (or { id, save: true }, answered with the file's
// bytes), with the run of the
// analysis (its pane, its boxes with the pane's line count at each, its
// records) packed for the way back. Its first message brings the
// WebAssembly's bytes, which the page has fetched once.
import { startEngine } from './engine.js';
import { packColumns } from './records.js';

const started = new Promise((resolve, reject) => {
  self.addEventListener(
    'message',
    (e) => {
      // The engine's glue, a classic script beside this one.
      self.importScripts('velmaro-engine.js');
      startEngine(self.createVelmaroEngine, e.data.wasm).then(resolve, reject);
    },
    { once: true },
  );
});

// The parts of the text of the request under way.
let parts = [];
let partsOf = null;

self.addEventListener('message', async (e) => {
  const { id, part, mode, bytes } = e.data;
  if (id === undefined) return;
  // A file's bytes: the text as the editor shows it, its encoding and line
  // ends.
  if (bytes !== undefined) {
    try {
      self.postMessage({ id, opened: (await started).open(bytes) });
    } catch (error) {
      self.postMessage({ id, error: String(error && error.message ? error.message : error) });
    }
    return;
  }
  if (partsOf !== id) {
    parts = [];
    partsOf = id;
  }
  if (part !== undefined) {
    parts.push(part);
    return;
  }
  const text = parts.join('');
  parts = [];
  try {
    const engine = await started;
    // The bytes that "Guardar como..." writes of the text.
    if (e.data.save) {
      const saved = engine.save(text);
      self.postMessage({ id, saved }, [saved.buffer]);
      return;
    }
    const { packed, transfer } = packColumns(engine.analyseColumns(text, mode).analyses[0], text);
    self.postMessage({ id, run: packed }, transfer);
  } catch (error) {
    self.postMessage({ id, error: String(error && error.message ? error.message : error) });
  }
});
