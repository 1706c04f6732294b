// The page's modules under Node, without a browser: the command states after
// each command and each outcome of an analysis, held against the engine's
// own; the pane's lines and their records; the captions' access keys; and
// every module loaded with no document to touch.
// Environment: VELMARO_ENGINE (the built engine's velmaro-engine.js), for
// the test against the engine; it is skipped when the engine is not built.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { createCommands, kStart, outcomeOf, transition } from '../../web/src/commands.js';
import { Mode, startEngine } from '../../web/src/engine.js';
import { createAnalyser, kMemoryKept } from '../../web/src/analyser.js';
import { lineStarts, packColumns, packRun, paneBytes, paneLine, paneText, unpackRun } from '../../web/src/records.js';
import { createKeeper } from '../../web/src/keep.js';
import { mnemonic, withoutMnemonic } from '../../web/src/texts.js';

const sources = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../web/src');

// The states after `events` from the start, and whether the last one gave
// the editor the focus.
function after(events) {
  let states = kStart;
  let focus = false;
  for (const event of events) ({ states, focus } = transition(states, event));
  return { states, focus };
}

const afterNew = { ...kStart, editorShown: true, lexical: true, save: true };
const afterClean = { ...afterNew, editorEnabled: false, paneShown: true, syntactic: true, modify: true };

test('the command states after each command and each end of an analysis', () => {
  const cases = [
    ['the start', [], kStart, false],
    ['Nuevo', ['mnunuevo'], afterNew, false],
    // Abrir before Nuevo: the text comes in, the commands stay disabled.
    ['Abrir at the start', ['mnuabrir'], { ...kStart, editorShown: true }, false],
    ['a clean lexical check', ['mnunuevo', 'analysing', 'lexicalClean'], afterClean, false],
    ['a lexical check of an empty text', ['mnunuevo', 'analysing', 'lexicalEmpty'], afterNew, true],
    [
      'foreign characters, the prompt answered No',
      ['mnunuevo', 'analysing', 'paneWritten', 'lexicalForeign'],
      { ...afterNew, editorEnabled: false, paneShown: true, modify: true },
      false,
    ],
    [
      'foreign characters, the prompt answered Yes',
      ['mnunuevo', 'analysing', 'paneWritten', 'correctionYes', 'lexicalForeign'],
      { ...afterNew, paneShown: true, modify: true },
      false,
    ],
    // A later check with foreign characters keeps the syntactic command.
    [
      'clean, Modificar, then foreign characters',
      ['mnunuevo', 'analysing', 'lexicalClean', 'mnumod', 'analysing', 'lexicalForeign'],
      afterClean,
      false,
    ],
    [
      'Modificar',
      ['mnunuevo', 'analysing', 'lexicalClean', 'mnumod'],
      { ...afterClean, editorEnabled: true },
      true,
    ],
    [
      'a syntactic analysis with findings, Yes',
      ['mnunuevo', 'analysing', 'lexicalClean', 'analysing', 'paneWritten', 'correctionYes'],
      { ...afterClean, editorEnabled: true },
      true,
    ],
    // Abrir into a disabled editor leaves it disabled.
    ['Abrir after a check', ['mnunuevo', 'analysing', 'lexicalClean', 'mnuabrir'], afterClean, false],
    ['Nuevo after Abrir', ['mnunuevo', 'analysing', 'lexicalClean', 'mnuabrir', 'mnunuevo'], afterNew, false],
    ['the start again', ['mnunuevo', 'analysing', 'lexicalClean', 'start'], kStart, false],
  ];
  for (const [label, events, states, focus] of cases)
    assert.deepEqual(after(events), { states, focus }, label);
  assert.ok(Object.isFrozen(kStart));
});

// The commands of a page made of plain objects, whose engine answers `run`
// and whose boxes are answered from `answers`; `seen` gets what each box
// saw (the pane's lines shown, the states) and the editor's calls.
function fakePage(run, answers) {
  const elements = new Map();
  const $ = (id) => {
    if (!elements.has(id)) elements.set(id, { hidden: false, disabled: false, textContent: '' });
    return elements.get(id);
  };
  const document = { getElementById: $, body: { dataset: {} } };
  const seen = [];
  let editorEnabled = true;
  let linesShown = 0;
  const states = () => ({
    editorShown: !$('editor-area').hidden,
    editorEnabled,
    paneShown: !$('pane-area').hidden,
    lexical: !$('mnulexico').disabled,
    syntactic: !$('mnusin').disabled,
    save: !$('mnuguardar').disabled,
    modify: !$('mnumod').hidden,
  });
  const editor = {
    text: () => 'int a;',
    textParts: () => ['int a;'],
    setText() {},
    setEnabled: (on) => (editorEnabled = on),
    focus: () => seen.push('focus'),
    underline: (subjects) => seen.push(`underline ${subjects.length / 2}`),
  };
  const pane = {
    start: () => (linesShown = 0),
    showLines: (count) => (linesShown = Math.max(linesShown, Math.min(count, run.findings.length))),
  };
  const boxes = {
    box: async (title) => {
      seen.push({ title, linesShown, ...states() });
      return answers.shift();
    },
  };
  const engine = { texts: { Label1: '', program: 'VELMARO' } };
  const analyser = { analyse: async () => run };
  return { commands: createCommands(document, { engine, analyser, editor, pane, boxes }), seen, states };
}

test('an analysis: the pane and the states at each box, what Yes does, the states at its end', async () => {
  const line = (pane_index) => ({ pane_index, line: 1, column: 1, end_line: 1, end_column: 2 });
  // Two correction prompts, as a declaration loop's and a statement walk's.
  const run = {
    analysis: 'syntactic',
    pane: 'a\r\nb\r\nc\r\n',
    findings: [line(0), line(1), line(2)],
    subjects: new Int32Array([0, 1, 0, 1, 0, 1]),
    dialogs: [
      { title: 'Error', text: 'E', pane_lines: 1 },
      { title: 'Correccion', text: 'Q', pane_lines: 1 },
      { title: 'Error', text: 'E', pane_lines: 3 },
      { title: 'Correccion', text: 'Q', pane_lines: 3 },
    ],
    pane_visible: true,
    editor_enabled: false,
  };
  const { commands, seen, states } = fakePage(run, [false, true, false, false]);
  commands.start();
  await commands.mnunuevo();
  await commands.mnusin();
  const during = { ...afterNew, editorEnabled: false, paneShown: true };
  assert.deepEqual(seen, [
    'underline 0',
    { title: 'Error', linesShown: 1, ...during },
    { title: 'Correccion', linesShown: 1, ...during },
    'focus',
    { title: 'Error', linesShown: 3, ...during, editorEnabled: true },
    { title: 'Correccion', linesShown: 3, ...during, editorEnabled: true },
    'underline 3',
  ]);
  assert.deepEqual(states(), { ...during, editorEnabled: true });
});

const enginePath = process.env.VELMARO_ENGINE && path.resolve(process.env.VELMARO_ENGINE);
const engineBuilt = Boolean(enginePath) && fs.existsSync(enginePath);
// The built engine, started once for the tests that use it.
let engineStarted;
const builtEngine = () =>
  (engineStarted ??= startEngine(
    createRequire(import.meta.url)(enginePath),
    fs.readFileSync(enginePath.replace(/\.js$/, '.wasm')),
  ));

test(
  "each analysis's end leaves the states that the engine's window has",
  { skip: !engineBuilt && 'the engine is not built (bash scripts/web)' },
  async () => {
    const engine = await builtEngine();
    const cases = [
      ['', Mode.Lexical],
      ['int a = 5;\r\n', Mode.Lexical],
      ['int a = 5; #\r\n', Mode.Lexical],
      ['int a;\r\na = a + b;\r\n', Mode.Syntactic],
      ['int a;\r\na = a + 1;\r\n', Mode.Syntactic],
      ['int 2x;\r\n', Mode.Syntactic],
    ];
    // The engine runs each analysis in a fresh window after Nuevo, where
    // nobody answers Yes.
    for (const [text, mode] of cases) {
      const run = engine.analyse(text, mode).analyses[0];
      const events = ['mnunuevo', 'analysing'];
      if (run.dialogs.some((d) => d.pane_lines > 0)) events.push('paneWritten');
      const outcome = outcomeOf(run);
      if (outcome) events.push(outcome);
      const { states, focus } = after(events);
      const label = JSON.stringify(text);
      assert.equal(states.editorEnabled, run.editor_enabled, label);
      assert.equal(focus, run.editor_enabled, label);
      assert.equal(states.paneShown, run.pane_visible, label);
      if (run.analysis === 'lexical') {
        assert.equal(states.syntactic, run.enables_syntactic, label);
        assert.equal(states.modify, run.shows_modify, label);
      } else {
        assert.deepEqual({ ...states, paneShown: false }, { ...afterNew, editorEnabled: false }, label);
      }
    }
  },
);

test(
  "a run packed for the way from the worker comes back as the engine's",
  { skip: !(engineBuilt && fs.existsSync(path.join(sources, '../node_modules'))) && 'the page is not built (bash scripts/web)' },
  async () => {
    const engine = await builtEngine();
    const { offsetOf } = await import('../../web/src/editor.js');
    const { Text } = await import(pathToFileURL(createRequire(path.join(sources, '../package.json')).resolve('@codemirror/state')));
    const cases = [
      ['int a = 5; #\r\n\r\n¬ ñ\r\n', Mode.Lexical],
      ['', Mode.Syntactic],
      // Repeated names (a record with its first place), then statements
      // whose records are not in the order of their places.
      ['int a, a;\r\nint b = 2x;\r\n', Mode.Syntactic],
      ['int a;\r\nz = a + b;\r\na = (c;\r\n', Mode.Syntactic],
    ];
    for (const [text, mode] of cases) {
      const run = engine.analyse(text, mode).analyses[0];
      const { packed, transfer } = packRun(structuredClone(run), text.replaceAll('\r\n', '\n'));
      const back = unpackRun(structuredClone(packed, { transfer }));
      const label = JSON.stringify(text);
      const records = Array.from({ length: back.findings.length }, (_, i) => back.findings.at(i));
      // The page keeps each record's kind and its subject, the one found at
      // its place.
      assert.deepEqual(records.map((r) => r.kind), run.findings.map((f) => f.kind), label);
      const doc = Text.of(text.split('\r\n'));
      for (const [i, f] of run.findings.entries()) {
        const from = offsetOf(doc, f);
        const to = Math.max(from, offsetOf(doc, { line: f.end_line, column: f.end_column }));
        assert.deepEqual([records[i].from, records[i].to], [from, to], `${label} ${i}`);
      }
      const others = { findings: null, pane: null, paneBytes: null, starts: null, subjects: null };
      assert.deepEqual({ ...back, ...others }, { ...run, ...others }, label);
      assert.equal(paneText(back.paneBytes), run.pane, label);
      assert.deepEqual([...back.starts], [...lineStarts(paneBytes(run.pane))], label);
      // The subjects by their starts, as the editor draws them.
      assert.equal(back.subjects.length, 2 * run.findings.length, label);
      for (let k = 2; k < back.subjects.length; k += 2) assert.ok(back.subjects[k - 2] <= back.subjects[k], label);
    }
  },
);

test("the subjects' offsets in the editor's text, as the editor finds each place", {
  skip: !fs.existsSync(path.join(sources, '../node_modules')) && "the page's packages are not installed (bash scripts/web)",
}, async () => {
  const { offsetOf } = await import('../../web/src/editor.js');
  const state = createRequire(path.join(sources, '../package.json')).resolve('@codemirror/state');
  const { Text } = await import(pathToFileURL(state));
  const place = (line, column, end_line = line, end_column = column + 1) => ({ line, column, end_line, end_column });
  const cases = [
    ['one line', 'int a = 5;', [place(1, 5), place(1, 9, 1, 11)]],
    ['places past the line and the text', 'ab\ncd', [place(1, 2, 1, 9), place(2, 1, 7, 1), place(9, 1)]],
    // Code points past the BMP take two units each, whichever the order.
    ['astral characters', 'a😀b😀\n😀c', [place(1, 5), place(1, 3), place(2, 2), place(1, 1, 2, 2)]],
    ['empty lines', '\n\nx', [place(3, 1), place(2, 1, 2, 5), place(1, 1)]],
    ['an empty text', '', [place(1, 1), place(2, 3)]],
  ];
  for (const [label, text, places] of cases) {
    const doc = Text.of(text.split('\n'));
    const findings = places.map((p, pane_index) => ({ kind: 'X', ...p, pane_index }));
    const byPlace = Int32Array.from(findings.keys()).sort(
      (a, b) => findings[a].line - findings[b].line || findings[a].column - findings[b].column,
    );
    const expected = [...byPlace].flatMap((i) => {
      const f = findings[i];
      const from = offsetOf(doc, f);
      return [from, Math.max(from, offsetOf(doc, { line: f.end_line, column: f.end_column }))];
    });
    const { packed } = packRun({ findings, pane: 'x\r\n'.repeat(findings.length) }, text);
    assert.deepEqual([...packed.subjects], expected, label);
  }
});

test('the pane\'s line starts, in bytes', () => {
  const cases = [
    ['', [0]],
    ['a', [0, 3]],
    ['a\r\n', [0, 3]],
    ['a\r\n\r\nbc\r\n', [0, 3, 5, 9]],
    ['a\nb\r\n', [0, 5]],
    ['ñ\r\nb', [0, 4, 7]],
  ];
  for (const [text, starts] of cases) assert.deepEqual([...lineStarts(paneBytes(text))], starts, JSON.stringify(text));
});

// A worker of the page's kind that answers what `answer` gives, when `go`
// is called.
function fakeWorkers(answer) {
  const made = [];
  const makeWorker = () => {
    const listeners = { message: [], error: [] };
    const w = {
      requests: [],
      terminated: false,
      addEventListener: (type, fn) => listeners[type].push(fn),
      postMessage: (m) => w.requests.push(m),
      terminate: () => (w.terminated = true),
      go(i = w.requests.length - 1) {
        const m = w.requests[i];
        for (const fn of listeners.message) fn({ data: { id: m.id, ...answer(m, w) } });
      },
      answerWith(data) {
        for (const fn of listeners.message) fn({ data });
      },
      fail(message) {
        for (const fn of listeners.error) fn({ message, preventDefault() {} });
      },
    };
    made.push(w);
    return w;
  };
  return { made, makeWorker };
}

test('the analyser: one answer per request; cancel, a failure or a grown engine ends the worker, and the next request starts another', async () => {
  const run = { analysis: 'lexical', pane: 'x\r\n', dialogs: [] };
  const packed = (text) => packRun({ ...run, pane: `${text}\r\n`, findings: [] }, text).packed;
  // Answers with the parts of the request joined as its pane.
  const { made, makeWorker } = fakeWorkers((m, w) => ({
    run: packed(w.requests.filter((r) => r.id === m.id && r.part !== undefined).map((r) => r.part).join('')),
  }));
  const wasm = new ArrayBuffer(4);
  const analyser = createAnalyser(wasm, { makeWorker });
  assert.equal(made.length, 1);
  assert.equal(made[0].requests[0].wasm, wasm);
  const pause = () => new Promise((r) => setTimeout(r, 20));
  // Until worker `i` has the last message of request `id`, however busy the
  // machine.
  const sent = async (i, id) => {
    while (!made[i]?.requests.some((r) => r.id === id && r.mode !== undefined)) await pause();
  };

  // The text in parts, each in a task of its own, then the mode.
  const first = analyser.analyse(['u', 'no'], Mode.Lexical);
  await sent(0, 1);
  assert.deepEqual(made[0].requests.slice(1), [{ id: 1, part: 'u' }, { id: 1, part: 'no' }, { id: 1, mode: Mode.Lexical }]);
  made[0].go();
  assert.equal(paneText((await first).paneBytes), 'uno\r\n');

  // Cancelled while its parts go over: the rest never goes, and the worker
  // is ended.
  const cancelled = analyser.analyse(['d', 'o', 's'], Mode.Syntactic);
  analyser.cancel();
  await pause();
  assert.deepEqual(made[0].requests.slice(-1), [{ id: 2, part: 'd' }]);
  assert.equal(await cancelled, null);
  assert.equal(made[0].terminated, true);
  // An answer to no request under way changes nothing.
  made[0].go();
  analyser.cancel();
  assert.equal(made.length, 1);

  // The next request starts a fresh worker with the same WebAssembly.
  const third = analyser.analyse('tres', Mode.Lexical);
  await sent(1, 3);
  assert.equal(made.length, 2);
  assert.equal(made[1].requests[0].wasm, wasm);
  made[1].go();
  assert.equal(paneText((await third).paneBytes), 'tres\r\n');

  // A worker that fails: the request fails with its reason, and the worker
  // is ended.
  const failed = analyser.analyse('cuatro', Mode.Lexical);
  await sent(1, 4);
  made[1].fail('sin memoria');
  await assert.rejects(failed, /sin memoria/);
  assert.equal(made[1].terminated, true);

  // An answer that says the engine failed: the same.
  const refused = analyser.analyse('cinco', Mode.Lexical);
  await sent(2, 5);
  assert.equal(made.length, 3);
  const last = made[2].requests.at(-1);
  made[2].answerWith({ id: last.id, error: 'memory access out of bounds' });
  await assert.rejects(refused, /out of bounds/);
  assert.equal(made[2].terminated, true);

  // An engine that has grown is let go once it has answered; one that has
  // not serves the next request.
  for (const [id, memory, terminated] of [[6, kMemoryKept, false], [7, kMemoryKept + 1, true]]) {
    const grown = analyser.analyse('seis', Mode.Lexical);
    await sent(3, id);
    assert.equal(made.length, 4);
    made[3].answerWith({ id: made[3].requests.at(-1).id, run: packed('seis'), memory });
    assert.equal((await grown).memory, memory);
    assert.equal(made[3].terminated, terminated, String(memory));
  }
});

test("the analyser: the first engine's texts and kinds, or why it did not start", async () => {
  const { made, makeWorker } = fakeWorkers(() => ({}));
  const started = createAnalyser(null, { makeWorker });
  made[0].answerWith({ ready: { texts: { program: 'VELMARO' }, kinds: [] } });
  assert.deepEqual(await started.ready, { texts: { program: 'VELMARO' }, kinds: [] });
  const failing = fakeWorkers(() => ({}));
  const refused = createAnalyser(null, { makeWorker: failing.makeWorker });
  failing.made[0].answerWith({ failed: 'CompileError: no es WebAssembly' });
  await assert.rejects(refused.ready, /no es WebAssembly/);
  assert.equal(failing.made[0].terminated, true);
});

// A storage that holds `limit` characters at most, as a full one refuses.
function fakeStorage(limit = Infinity) {
  const items = new Map();
  return {
    items,
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem(k, v) {
      if (v.length > limit) throw new Error('QuotaExceededError');
      items.set(k, v);
    },
    removeItem: (k) => items.delete(k),
  };
}

test('the kept text: as it was kept, nothing where it cannot be, never a stale one', () => {
  const storage = fakeStorage(100);
  const keeper = createKeeper(storage);
  assert.equal(keeper.kept(), null);
  keeper.keep('int a;\n', 'a.txt');
  assert.deepEqual(keeper.kept(), { text: 'int a;\n', caption: 'a.txt' });
  // Too big for the storage: the older text goes too.
  keeper.keep('x'.repeat(200), 'a.txt');
  assert.equal(keeper.kept(), null);
  keeper.keep('', 'a.txt');
  assert.equal(keeper.kept(), null);
  for (const bad of ['{', '"texto"', '{"text":5}', 'null'])
    assert.equal(createKeeper({ getItem: () => bad }).kept(), null, bad);
  // No storage, or one that refuses everything.
  const deny = () => {
    throw new Error('denied');
  };
  const refusing = { getItem: deny, setItem: deny, removeItem: deny };
  for (const none of [null, refusing]) {
    createKeeper(none).keep('int a;', '');
    assert.equal(createKeeper(none).kept(), null);
  }
});

const kClean = 'Análisis de Léxico Correcto';

test("the pane's lines from its bytes; a pane with records holds one line for each", () => {
  const cases = [
    ['an empty pane', '', []],
    ['a status text without a line end', kClean, [kClean]],
    ['lines with accents and ñ', 'Asignación: ñ\r\n¬ b\r\n', ['Asignación: ñ', '¬ b']],
    ['an empty line kept', 'a\r\n\r\nb\r\n', ['a', '', 'b']],
    ['a lone LF or CR is no line end', 'a\nb\rc\r\n', ['a\nb\rc']],
  ];
  for (const [label, text, lines] of cases) {
    const bytes = paneBytes(text);
    const starts = lineStarts(bytes);
    const shown = Array.from({ length: starts.length - 1 }, (_, i) => paneLine(bytes, starts, i));
    assert.deepEqual(shown, lines, label);
    assert.equal(paneText(bytes), text, label);
  }
  const run = (count, pane) => ({ count, kinds: ['VM403'], columns: new Int32Array(5 * count).fill(1), paneBytes: paneBytes(pane) });
  assert.equal(packColumns(run(2, 'a\r\nb\r\n'), 'ab').packed.subjects.length, 4);
  assert.throws(() => packColumns(run(1, 'a\r\nb\r\n'), 'ab'), /1 hallazgos para 2 líneas/);
});

test('captions: the access key after "&", "&&" for "&" itself', () => {
  const cases = [
    ['A&nálisis Léxico', 'A', 'n', 'álisis Léxico'],
    ['&Integrantes', '', 'I', 'ntegrantes'],
    ['Nuevo', 'Nuevo', '', ''],
    ['Guardar como...', 'Guardar como...', '', ''],
    ['Tom && Jerry', 'Tom & Jerry', '', ''],
    ['A&&B &Cd', 'A&B ', 'C', 'd'],
    ['fin&', 'fin&', '', ''],
  ];
  for (const [caption, before, key, after] of cases) {
    assert.deepEqual(mnemonic(caption), { before, key, after }, caption);
    assert.equal(withoutMnemonic(caption), before + key + after, caption);
  }
});

const packagesInstalled = fs.existsSync(path.join(sources, '../node_modules'));

test(
  'every module but the entries loads without a document or a worker',
  { skip: !packagesInstalled && "the page's packages are not installed (bash scripts/web)" },
  async () => {
    assert.equal(globalThis.document, undefined);
    const entries = ['page.js', 'worker.js'];
    const modules = fs.readdirSync(sources).filter((f) => f.endsWith('.js') && !entries.includes(f));
    assert.ok(modules.includes('editor.js'));
    for (const name of modules) await import(path.join(sources, name));
  },
);
