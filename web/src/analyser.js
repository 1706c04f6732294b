// The page's side of the analysis worker (worker.js, built as
// velmaro-worker.js): one analysis at a time, answered with its run
// unpacked, or null when it was cancelled. Cancelling ends the worker at
// once, whatever it is doing, and starts a fresh one for the next request.
//
// The engine's memory only ever grows (WebAssembly's memory cannot give
// back what it once held): a worker whose engine has grown past
// kMemoryKept is ended once it has answered, and a fresh one starts with
// the next request (not at once, where it would compete with the drawing
// of the answer), so that a long text's analysis leaves no peak behind.
import { unpackRun } from './records.js';

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

// The engine's memory at its start is 16 MiB; small programs never pass it.
export const kMemoryKept = 32 << 20;

// `wasm` is the engine's WebAssembly (the compiled module, or its bytes);
// `makeWorker` makes a worker (a browser's Worker of velmaro-worker.js
// unless told otherwise).
export function createAnalyser(wasm, { makeWorker = () => new Worker('velmaro-worker.js') } = {}) {
  let worker = null;
  let pending = null;
  let lastId = 0;
  // The first worker's first answer: the windows' texts and the kinds, or
  // why its engine did not start (a later worker's failure is its request's).
  let readyDone = null;
  const ready = new Promise((resolve, reject) => {
    readyDone = { resolve, reject };
  });
  ready.catch(() => {});

  const settle = (how, value) => {
    const p = pending;
    pending = null;
    if (p) p[how](value);
  };

  function begin() {
    worker = makeWorker();
    worker.addEventListener('message', (e) => {
      if (e.data.ready) readyDone.resolve(e.data.ready);
      // An engine that would not start: the worker goes, the request under
      // way fails with the reason.
      if (e.data.failed !== undefined) {
        readyDone.reject(new Error(e.data.failed));
        letGo();
        settle('reject', new Error(e.data.failed));
      }
      if (!pending || e.data.id !== pending.id) return;
      // An engine that failed (out of memory, say) may not be fit for the
      // next request, nor one that has grown big: a fresh worker takes it.
      if (e.data.error !== undefined || e.data.memory > kMemoryKept) letGo();
      if (e.data.error !== undefined) settle('reject', new Error(e.data.error));
      else if (e.data.run) settle('resolve', { ...unpackRun(e.data.run), memory: e.data.memory });
      else settle('resolve', e.data.opened ?? e.data.saved);
    });
    // A worker that fails outside a request (its engine would not start,
    // or it ran out of memory) is replaced; the request under way fails
    // with its reason.
    worker.addEventListener('error', (e) => {
      e.preventDefault();
      const error = new Error(e.message || 'El motor de análisis se detuvo');
      readyDone.reject(error);
      letGo();
      settle('reject', error);
    });
    worker.postMessage({ wasm });
  }

  // Ends the worker; the next request starts a fresh one.
  function letGo() {
    worker?.terminate();
    worker = null;
  }

  // The worker for a request.
  function current() {
    if (!worker) begin();
    return worker;
  }

  // Sends the text's parts, a task each, then `last`; answers what the
  // worker answers.
  function request(parts, last) {
    const id = ++lastId;
    const answer = new Promise((resolve, reject) => {
      pending = { id, resolve, reject };
    });
    (async () => {
      for (const part of typeof parts === 'string' ? [parts] : parts) {
        if (pending?.id !== id) return;
        current().postMessage({ id, part });
        await nextTask();
      }
      if (pending?.id === id) current().postMessage({ id, ...last });
    })();
    return answer;
  }

  begin();
  return {
    // The windows' texts and the kinds of finding and of note with their
    // explanations, as the engine has them: { texts, kinds, noteKinds },
    // once the first engine has started.
    ready,
    // The run of the analyses of `mode` on the text made of `parts` (a
    // string, or strings one after another), with the `memory` that the
    // engine held at its end. Each part goes over in a task of its own, so
    // that a long text never holds the page up for long.
    analyse(parts, mode) {
      return request(parts, { mode });
    },
    // The bytes of the file that "Guardar como..." writes of the text made
    // of `parts`.
    save(parts) {
      return request(parts, { save: true });
    },
    // A file's `bytes` (moved to the worker, not copied) opened as the
    // editor shows them: { text, encoding, line_ends }.
    open(bytes) {
      const id = ++lastId;
      return new Promise((resolve, reject) => {
        pending = { id, resolve, reject };
        current().postMessage({ id, bytes }, [bytes.buffer]);
      });
    },
    // Ends the analysis under way, which answers null.
    cancel() {
      if (!pending) return;
      letGo();
      settle('resolve', null);
    },
  };
}
