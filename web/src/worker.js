// The analyses off the page's main thread: a worker of its own holds an
// engine and answers each request, its text in parts ({ id, part }) and
// then { id, mode } (or { id, save: true }, answered with the file's
// bytes, or { id, bytes }, a file's bytes to open), with the run of the
// analysis (its pane, its boxes with the pane's line count at each, its
// records) packed for the way back. Each answer says how much memory the
// engine holds (`memory`), which the page reads to let a worker that has
// grown go. Its first message brings the WebAssembly (the module compiled
// once by the page, or its bytes); its first answer, { ready }, the windows'
// texts and the kinds of finding and of note, or { failed } with the reason.
import { startEngine } from './engine.js';
import { packColumns, packNotes } from './records.js';

const reason = (error) => String(error && error.message ? error.message : error);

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
started.then(
  ({ texts, kinds, noteKinds }) => self.postMessage({ ready: { texts, kinds, noteKinds } }),
  (error) => self.postMessage({ failed: reason(error) }),
);

// The parts of the text of the request under way.
let parts = [];
let partsOf = null;

// Answers the request `id` with what `answer` makes of the engine.
async function answer(id, answer) {
  let engine = null;
  try {
    engine = await started;
    const { message, transfer = [] } = answer(engine);
    self.postMessage({ id, ...message, memory: engine.memory() }, transfer);
  } catch (error) {
    self.postMessage({ id, error: reason(error), memory: engine?.memory() });
  }
}

self.addEventListener('message', (e) => {
  const { id, part, mode, bytes } = e.data;
  if (id === undefined) return;
  // A file's bytes: the text as the editor shows it, its encoding and line
  // ends.
  if (bytes !== undefined) {
    answer(id, (engine) => ({ message: { opened: engine.open(bytes) } }));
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
  answer(id, (engine) => {
    // The bytes that "Guardar como..." writes of the text.
    if (e.data.save) {
      const saved = engine.save(text);
      return { message: { saved }, transfer: [saved.buffer] };
    }
    const run = engine.analyseColumns(text, mode).analyses[0];
    if (run.notes) run.notes = packNotes(run.notes, text, engine.noteKinds);
    const { packed, transfer } = packColumns(run, text);
    return { message: { run: packed }, transfer };
  });
});
