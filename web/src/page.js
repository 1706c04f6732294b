// The page: the window's commands, states, boxes and results pane around the
// engine. The analyses, their texts, the windows' own texts (menus,
// captions, sections, the boxes' buttons), the byte rules and the kinds'
// explanations all come from the engine; the page only shows them, and
// every text from a file or the editor goes in as text, never as markup.
import { Compartment, EditorState, StateEffect, StateField } from '@codemirror/state';
import { Decoration, EditorView, drawSelection, keymap, lineNumbers } from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { Mode, startEngine } from './engine.js';

const $ = (id) => document.getElementById(id);
const kDefaultName = 'programa.txt';
// The windows' texts, from the engine once it has started.
let texts = null;

let engine = null;
const engineReady = fetch('velmaro-engine.wasm')
  .then((r) => {
    if (!r.ok) throw new Error(`velmaro-engine.wasm: ${r.status} ${r.statusText}`);
    return r.arrayBuffer();
  })
  .then((wasm) => startEngine(globalThis.createVelmaroEngine, wasm))
  .then((e) => {
    engine = e;
    texts = e.texts;
  });

// ---- The windows' texts, as the window shows them

// A caption as the toolkit reads it: "&" marks the access key's letter,
// "&&" stands for "&" itself.
function mnemonic(text) {
  const at = text.search(/&[^&]/);
  const plain = (t) => t.replaceAll('&&', '&');
  if (at < 0) return { before: plain(text), key: '', after: '' };
  return { before: plain(text.slice(0, at)), key: text[at + 1], after: plain(text.slice(at + 2)) };
}
const withoutMnemonic = (text) => {
  const m = mnemonic(text);
  return m.before + m.key + m.after;
};

// A button's caption with its access key's letter underlined, as the window
// underlines it.
function setCaption(button, text) {
  const { before, key, after } = mnemonic(text);
  const letter = document.createElement('u');
  letter.textContent = key;
  button.replaceChildren(...(key ? [before, letter, after] : [before]));
  return key;
}

// Every text of the page's window from the engine's table. Each button that
// has a mnemonic gets it as its access key, the first one where two share a
// letter (the window's menus keep theirs apart; the page shows them all at
// once).
function showTexts() {
  for (const e of document.querySelectorAll('[data-text]'))
    e.textContent = withoutMnemonic(texts[e.dataset.text]);
  for (const e of document.querySelectorAll('[data-label]'))
    e.setAttribute('aria-label', withoutMnemonic(texts[e.dataset.label]));
  const keys = new Set();
  for (const b of document.querySelectorAll('[data-caption]')) {
    const key = setCaption(b, texts[b.dataset.caption]).toLowerCase();
    if (key && !keys.has(key)) {
      b.accessKey = key;
      keys.add(key);
    }
  }
  const members = texts.members.map((name) => {
    const li = document.createElement('li');
    li.textContent = name;
    return li;
  });
  $('form3-members').replaceChildren(...members);
  document.title = texts.program;
}

// ---- The editor

const editable = new Compartment();
const setFindings = StateEffect.define();
const findingMarks = StateField.define({
  create: () => Decoration.none,
  update(marks, tr) {
    for (const e of tr.effects) if (e.is(setFindings)) return e.value;
    return marks.map(tr.changes);
  },
  provide: (f) => EditorView.decorations.from(f),
});

// The offset of a place (line, column counted in code points, from 1).
function offsetOf(doc, place) {
  if (place.line > doc.lines) return doc.length;
  const line = doc.line(Math.max(1, place.line));
  let at = 0;
  for (let column = 1; column < place.column && at < line.length; ++column)
    at += line.text.codePointAt(at) > 0xffff ? 2 : 1;
  return line.from + at;
}

function caretText(state) {
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  const column = [...line.text.slice(0, head - line.from)].length + 1;
  return `Línea ${line.number}, Columna ${column}`;
}

const theme = EditorView.theme({
  '&': { height: '15em', background: '#fff', fontWeight: 'bold' },
  '.cm-scroller': { fontFamily: '"DejaVu Sans Mono", monospace' },
  '&.velmaro-disabled .cm-content, &.velmaro-disabled .cm-gutters': {
    background: '#e6e6e6',
    color: '#444',
  },
  '.cm-finding': { textDecoration: 'underline wavy #c00000', textDecorationSkipInk: 'none' },
});
const disabled = [
  EditorView.editable.of(false),
  EditorState.readOnly.of(true),
  EditorView.editorAttributes.of({ class: 'velmaro-disabled' }),
];

// In a shadow root, where the editor's styles are constructed style sheets:
// the page's policy allows no style element of a script's making.
const shadow = $('txtarchivo').attachShadow({ mode: 'open' });
const view = new EditorView({
  root: shadow,
  parent: shadow,
  state: EditorState.create({
    doc: '',
    extensions: [
      lineNumbers(),
      history(),
      drawSelection(),
      findingMarks,
      theme,
      editable.of([]),
      keymap.of([...defaultKeymap, ...historyKeymap]),
      EditorView.contentAttributes.of({ 'aria-label': 'Editor' }),
      EditorView.updateListener.of((u) => {
        if (u.selectionSet || u.docChanged) $('caret').textContent = caretText(u.state);
      }),
    ],
  }),
});
$('caret').textContent = caretText(view.state);

// The command states: the window's seven booleans, in their start values.
const kStart = Object.freeze({
  editorShown: false,
  editorEnabled: true,
  paneShown: false,
  lexical: false,
  syntactic: false,
  save: false,
  modify: false,
});
const state = { ...kStart };

function show() {
  $('editor-area').hidden = !state.editorShown;
  $('pane-area').hidden = !state.paneShown;
  $('mnulexico').disabled = !state.lexical;
  $('mnusin').disabled = !state.syntactic;
  $('mnuguardar').disabled = !state.save;
  $('mnumod').hidden = !state.modify;
  const on = state.editorEnabled;
  view.dispatch({ effects: editable.reconfigure(on ? [] : disabled) });
  view.contentDOM.setAttribute('aria-disabled', String(!on));
}

function enableEditorWithFocus() {
  state.editorEnabled = true;
  show();
  view.focus();
}

function setText(text) {
  view.dispatch({
    changes: { from: 0, to: view.state.doc.length, insert: text },
    selection: { anchor: 0 },
    effects: setFindings.of(Decoration.none),
  });
}

// ---- Boxes: real modal dialogs; Escape answers as No (or OK).

// Tab and Shift+Tab go round the dialog's own controls, never out of it.
function keepFocusIn(dialog) {
  dialog.addEventListener('keydown', (e) => {
    if (e.key !== 'Tab') return;
    const controls = [...dialog.querySelectorAll('button, input')].filter((c) => !c.disabled);
    if (controls.length === 0) return;
    const first = controls[0];
    const last = controls[controls.length - 1];
    const at = controls.indexOf(document.activeElement);
    if (e.shiftKey && at <= 0) {
      e.preventDefault();
      last.focus();
    } else if (!e.shiftKey && (at === -1 || at === controls.length - 1)) {
      e.preventDefault();
      first.focus();
    }
  });
}
keepFocusIn($('box'));
keepFocusIn($('save-box'));

function box(title, text, { error = false, question = false } = {}) {
  const dialog = $('box');
  $('box-title').textContent = title;
  $('box-text').textContent = text;
  $('box-icon').hidden = !error;
  const buttons = $('box-buttons');
  buttons.replaceChildren();
  return new Promise((resolve) => {
    const onCancel = (e) => {
      e.preventDefault();
      answer(false);
    };
    // As in the window's boxes, a button's letter (or Alt and the letter)
    // presses it.
    const letters = new Map();
    const onKey = (e) => {
      const b = !e.ctrlKey && !e.metaKey && letters.get(e.key.toLowerCase());
      if (!b) return;
      e.preventDefault();
      b.click();
    };
    const answer = (yes) => {
      dialog.removeEventListener('cancel', onCancel);
      dialog.removeEventListener('keydown', onKey);
      dialog.close();
      resolve(yes);
    };
    dialog.addEventListener('cancel', onCancel);
    dialog.addEventListener('keydown', onKey);
    const choices = question ? [[texts.yes, true], [texts.no, false]] : [[texts.ok, false]];
    for (const [caption, yes] of choices) {
      const b = document.createElement('button');
      b.type = 'button';
      const key = setCaption(b, caption).toLowerCase();
      if (key) letters.set(key, b);
      b.addEventListener('click', () => answer(yes));
      buttons.append(b);
    }
    dialog.dataset.shown = String(Number(dialog.dataset.shown || 0) + 1);
    dialog.showModal();
    buttons.firstChild.focus();
  });
}

// ---- The results pane

// The pane of the analysis under way. Its lines appear as the window showed
// them: those written before each box, then the rest; each line with its
// record is a link to the record's place.
const pane = { lines: [], findings: [], shown: 0, next: 0 };

function startPane(text, findings) {
  $('txterror').replaceChildren();
  explain(null);
  pane.lines = text.split('\r\n');
  if (pane.lines[pane.lines.length - 1] === '') pane.lines.pop();
  pane.findings = findings;
  pane.shown = 0;
  pane.next = 0;
}

function showPaneLines(count) {
  const lines = document.createDocumentFragment();
  for (; pane.shown < Math.min(count, pane.lines.length); ++pane.shown) {
    const text = pane.lines[pane.shown];
    const f = pane.findings;
    let line;
    if (pane.next < f.length && f[pane.next].text === text) {
      const record = f[pane.next];
      line = document.createElement('a');
      line.href = `#linea-${record.line}-columna-${record.column}`;
      line.className = 'line finding';
      line.dataset.record = String(pane.next++);
      line.setAttribute('aria-describedby', 'explanation');
    } else {
      line = document.createElement('div');
      line.className = 'line';
    }
    line.textContent = text;
    lines.append(line);
  }
  $('txterror').append(lines);
}

const recordOf = (target) => {
  const line = target instanceof Element ? target.closest('a.finding') : null;
  return line ? [line, pane.findings[Number(line.dataset.record)]] : [null, null];
};
$('txterror').addEventListener('click', (e) => {
  const [line, record] = recordOf(e.target);
  if (!line) return;
  e.preventDefault();
  goTo(record);
});
for (const type of ['mouseover', 'focusin'])
  $('txterror').addEventListener(type, (e) => {
    const [line, record] = recordOf(e.target);
    if (line) explain(line, record);
  });
for (const type of ['mouseout', 'focusout'])
  $('txterror').addEventListener(type, (e) => {
    const [line] = recordOf(e.target);
    const [into] = recordOf(e.relatedTarget);
    if (line && into !== line) explain(null);
  });

function explain(line, record) {
  const tip = $('explanation');
  if (!line) {
    tip.hidden = true;
    return;
  }
  const kind = engine.kindById.get(record.kind);
  tip.textContent = `${kind.kind} ${kind.title}\n\n${kind.explanation}`;
  tip.hidden = false;
}

// Selects a finding's subject in the editor and shows it.
function goTo(record) {
  const doc = view.state.doc;
  const from = offsetOf(doc, { line: record.line, column: record.column });
  const to = offsetOf(doc, { line: record.end_line, column: record.end_column });
  view.dispatch({ selection: { anchor: from, head: Math.max(from, to) }, scrollIntoView: true });
  if (state.editorEnabled) view.focus();
}

function underline(findings) {
  const doc = view.state.doc;
  const marks = [];
  for (const f of findings) {
    const from = offsetOf(doc, { line: f.line, column: f.column });
    const to = offsetOf(doc, { line: f.end_line, column: f.end_column });
    if (to > from) marks.push(Decoration.mark({ class: 'cm-finding' }).range(from, to));
  }
  view.dispatch({ effects: setFindings.of(Decoration.set(marks, true)) });
}

// ---- Commands

let busy = false;
// Runs a command unless another one is under way (a box is up).
const command = (fn) => async () => {
  if (busy) return;
  busy = true;
  document.body.dataset.busy = 'true';
  try {
    await fn();
  } catch (e) {
    await box(texts.program, String(e && e.message ? e.message : e));
  } finally {
    busy = false;
    delete document.body.dataset.busy;
  }
};

function mnunuevo() {
  state.editorShown = true;
  state.editorEnabled = true;
  setText('');
  startPane('', []);
  state.paneShown = false;
  state.lexical = true;
  state.syntactic = false;
  state.save = true;
  state.modify = false;
  show();
}

function mnumod() {
  enableEditorWithFocus();
}

async function openFile(file) {
  state.editorShown = true;
  show();
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch {
    // As the window's error box: the file's name and the reason, in Spanish.
    await box(texts.program, `${file.name}:\nNo se pudo leer el archivo`);
    return;
  }
  await engineReady;
  $('Label1').textContent = file.name;
  setText(engine.open(bytes).text);
  // Counted, for the tests: a file opened.
  document.body.dataset.opened = String(Number(document.body.dataset.opened || 0) + 1);
}

function mnuabrir() {
  state.editorShown = true;
  show();
  const input = $('file-input');
  input.value = '';
  input.click();
}

async function mnuguardar() {
  const dialog = $('save-box');
  const name = $('save-name');
  const caption = $('Label1').textContent;
  name.value = caption === texts.Label1 ? kDefaultName : caption;
  const answer = await new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(dialog.returnValue), { once: true });
    dialog.returnValue = 'cancel';
    dialog.showModal();
    name.select();
  });
  if (answer !== 'save' || !name.value) return;
  const title = name.value.replace(/^.*[\\/]/, '');
  $('Label1').textContent = title;
  await engineReady;
  const url = URL.createObjectURL(new Blob([engine.save(view.state.doc.toString())]));
  const a = document.createElement('a');
  a.href = url;
  a.download = title;
  a.hidden = true;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// An analysis as the window runs it: the pane as it stood at each box, the
// box, and what Yes does; then the whole pane and the states it leaves.
async function analyse(mode) {
  await engineReady;
  state.editorEnabled = false;
  show();
  const run = engine.analyse(view.state.doc.toString(), mode).analyses[0];
  const wasShown = state.paneShown;
  underline([]);
  startPane(run.pane, run.findings);
  for (const d of run.dialogs) {
    showPaneLines(d.pane_lines);
    state.paneShown = wasShown || d.pane_lines > 0;
    show();
    const question = d.title === 'Correccion';
    const yes = await box(d.title, d.text, { error: !question, question });
    if (question && yes) enableEditorWithFocus();
  }
  showPaneLines(Infinity);
  state.paneShown = run.analysis === 'lexical' ? run.pane_visible : wasShown || run.pane_visible;
  if (run.editor_enabled) state.editorEnabled = true;
  if (run.enables_syntactic) state.syntactic = true;
  if (run.shows_modify) state.modify = true;
  show();
  if (run.editor_enabled) view.focus();
  underline(run.findings);
}

function mnuayuda() {
  $('form1').hidden = true;
  $('form3').hidden = false;
  $('form3-exit').focus();
}

// A fresh main window in its start state.
function startState() {
  Object.assign(state, kStart);
  $('Label1').textContent = texts.Label1;
  setText('');
  startPane('', []);
  show();
}

$('mnunuevo').addEventListener('click', command(mnunuevo));
$('mnuabrir').addEventListener('click', command(mnuabrir));
$('mnuguardar').addEventListener('click', command(mnuguardar));
$('mnulexico').addEventListener('click', command(() => analyse(Mode.Lexical)));
$('mnusin').addEventListener('click', command(() => analyse(Mode.Syntactic)));
$('mnumod').addEventListener('click', command(mnumod));
$('mnuinfo').addEventListener('click', () => {
  $('form2').hidden = false;
  $('form2-back').focus();
});
$('form2-back').addEventListener('click', () => {
  $('form2').hidden = true;
  $('mnuinfo').focus();
});
$('mnuayuda').addEventListener('click', mnuayuda);
$('form3-exit').addEventListener('click', () => {
  $('form3').hidden = true;
  startState();
  $('form1').hidden = false;
  $('mnunuevo').focus();
});
$('file-input').addEventListener('change', (e) => {
  const file = e.target.files[0];
  if (file) command(() => openFile(file))();
});
// A file dropped anywhere on the page opens as with "Abrir".
document.addEventListener('dragover', (e) => e.preventDefault());
document.addEventListener('drop', (e) => {
  e.preventDefault();
  const file = e.dataTransfer && e.dataTransfer.files[0];
  if (file && !$('form1').hidden) command(() => openFile(file))();
});

engineReady.then(
  () => {
    // The window, with its texts, once the engine that holds them is there.
    showTexts();
    startState();
    $('form1').hidden = false;
    // For the tests and the measurements: ready, and when since navigation.
    document.body.dataset.readyAt = String(Math.round(performance.now()));
    document.body.dataset.ready = 'true';
  },
  (e) => {
    $('status').textContent = `No se pudo iniciar el motor de análisis: ${e && e.message ? e.message : e}`;
  },
);
