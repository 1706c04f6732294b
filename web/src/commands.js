// The window's commands and their states: the seven booleans of the main
// window, how each command and each outcome of an analysis leaves them, and
// the commands that go through them.
import { Mode } from './engine.js';
import { outcomeText } from './texts.js';

export const kStates = Object.freeze([
  'editorShown',
  'editorEnabled',
  'paneShown',
  'lexical',
  'syntactic',
  'save',
  'modify',
]);

// For each command or event, the value of each state after it, in the order
// of kStates: Y yes, N no, F yes and the editor gets the focus, _ unchanged.
// A command that is not here (Guardar como..., Informacion) changes no state.
const Y = true;
const N = false;
const F = 'focus';
const _ = undefined;
const kTransitions = {
  //              editor  editor   pane   lexical  syntactic  save  modify
  //              shown   enabled  shown
  start:          [N,     Y,       N,     N,       N,         N,    N],
  mnunuevo:       [Y,     Y,       N,     Y,       N,         Y,    N],
  mnuabrir:       [Y,     _,       _,     _,       _,         _,    _],
  mnumod:         [_,     F,       _,     _,       _,         _,    _],
  // Every analysis as it starts; a line it writes into the pane; a
  // correction prompt answered Yes.
  analysing:      [_,     N,       _,     _,       _,         _,    _],
  paneWritten:    [_,     _,       Y,     _,       _,         _,    _],
  correctionYes:  [_,     F,       _,     _,       _,         _,    _],
  // How the lexical check ends: on an empty text, with no foreign
  // character, with some.
  lexicalEmpty:   [_,     F,       N,     _,       _,         _,    _],
  lexicalClean:   [_,     _,       Y,     _,       Y,         _,    Y],
  lexicalForeign: [_,     _,       Y,     _,       _,         _,    Y],
};

// The states after `event` from `states`, and whether the editor gets the
// focus.
export function transition(states, event) {
  const next = { ...states };
  let focus = false;
  kTransitions[event].forEach((value, i) => {
    if (value === _) return;
    next[kStates[i]] = value !== N;
    if (value === F) focus = true;
  });
  return { states: Object.freeze(next), focus };
}

export const kStart = transition({}, 'start').states;

// The event that ends an analysis, from the engine's answer for its run
// (null when it leaves the states as they are).
export function outcomeOf(run) {
  if (run.analysis === 'lexical') {
    if (!run.shows_modify) return 'lexicalEmpty';
    return run.enables_syntactic ? 'lexicalClean' : 'lexicalForeign';
  }
  return run.pane_visible ? 'paneWritten' : null;
}

// Where the page shows a state: the element and its property, which is true
// when the state is not. The editor's enabled state is the editor's own.
const kShownBy = {
  editorShown: ['editor-area', 'hidden'],
  paneShown: ['pane-area', 'hidden'],
  lexical: ['mnulexico', 'disabled'],
  syntactic: ['mnusin', 'disabled'],
  save: ['mnuguardar', 'disabled'],
  modify: ['mnumod', 'hidden'],
};

// How long an analysis runs before the page says that it is under way.
export const kProgressDelay = 300;

// The commands of the page's `document` on its `engine` (started), its
// `analyser` (its analyses in a worker), `editor`, `pane`, `boxes` and the
// `notes` list, by
// the ids of the elements that start them.
export function createCommands(document, { engine, analyser, editor, pane, boxes, notes = null }) {
  const $ = (id) => document.getElementById(id);
  const texts = engine.texts;
  let states = kStart;
  let busy = false;
  // The editor holds what no file has: typed since it was last emptied,
  // opened or saved.
  let unsaved = false;
  // The text came from a file that looks binary (a word processor's
  // document): said by a note after each analysis, until "Nuevo" or another
  // "Abrir", whatever is typed into it.
  let openedBinary = false;
  // The name "Guardar como..." proposes: the file last opened or saved
  // since "Nuevo", none after it.
  let fileName = '';

  function show() {
    $('start-hint').hidden = states.editorShown;
    for (const [state, [id, property]] of Object.entries(kShownBy))
      $(id)[property] = !states[state];
    editor.setEnabled(states.editorEnabled);
  }

  function apply(event) {
    if (event === null) return;
    const next = transition(states, event);
    states = next.states;
    show();
    if (next.focus) editor.focus();
  }

  // A failure, in a box.
  const failed = (e) => boxes.box(texts.program, String(e && e.message ? e.message : e));

  // Runs a command unless another one is under way (a box is up); a failure
  // shows in a box.
  const command = (fn) => async () => {
    if (busy) return;
    busy = true;
    document.body.dataset.busy = 'true';
    try {
      await fn();
    } catch (e) {
      await failed(e);
    } finally {
      busy = false;
      delete document.body.dataset.busy;
    }
  };

  async function openFile(file) {
    apply('mnuabrir');
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch {
      // As the window's error box: the file's name and the reason, in Spanish.
      await boxes.box(texts.program, `${file.name}:\nNo se pudo leer el archivo`);
      return;
    }
    $('Label1').textContent = file.name;
    // Held while the text comes in, a part at a time.
    editor.setEnabled(false);
    try {
      const opened = await analyser.open(bytes);
      await editor.setTextInParts(opened.text);
      openedBinary = opened.binary === true;
    } finally {
      show();
    }
    unsaved = false;
    fileName = file.name;
    // Counted, for the tests: a file opened.
    document.body.dataset.opened = String(Number(document.body.dataset.opened || 0) + 1);
  }

  // Answers whether the file was saved (not when its box was cancelled).
  async function save() {
    const name = await boxes.askFileName(fileName);
    if (!name) return false;
    const title = name.replace(/^.*[\\/]/, '');
    $('Label1').textContent = title;
    fileName = title;
    const url = URL.createObjectURL(new Blob([await analyser.save(editor.textParts())]));
    const a = document.createElement('a');
    a.href = url;
    a.download = title;
    a.hidden = true;
    document.body.append(a);
    a.click();
    a.remove();
    unsaved = false;
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    return true;
  }

  // An analysis as the window runs it: the pane as it stood at each box, the
  // box, and what Yes does; then the whole pane and the states it leaves.
  async function analyse(mode, id) {
    const before = states;
    apply('analysing');
    $('outcome').textContent = '';
    notes?.clear();
    const progress = $('progress');
    const timer = setTimeout(() => {
      progress.hidden = false;
    }, kProgressDelay);
    let run = null;
    try {
      run = await analyser.analyse(editor.textParts(), mode);
    } finally {
      clearTimeout(timer);
      progress.hidden = true;
      // Cancelled or failed: the window as it was before the command.
      if (!run) {
        states = before;
        show();
        $(id).focus();
      }
    }
    if (!run) return;
    // For the measurements: the engine's memory at the end of the run.
    if (run.memory !== undefined) document.body.dataset.engineMemory = String(run.memory);
    editor.underline(new Int32Array(0));
    pane.start(run.paneBytes, run.findings, run);
    for (const d of run.dialogs) {
      pane.showLines(d.pane_lines);
      if (d.pane_lines > 0) apply('paneWritten');
      const question = d.title === 'Correccion';
      const yes = await boxes.box(d.title, d.text, { error: !question, question });
      if (question && yes) apply('correctionYes');
    }
    pane.showLines(Infinity);
    apply(outcomeOf(run));
    editor.underline(run.subjects);
    if (openedBinary) {
      run.notes = [{ kind: 'VM905', line: 1, column: 1, from: 0, to: 0 }, ...(run.notes ?? [])];
      run.note_count = (run.note_count ?? 0) + 1;
    }
    notes?.show(run);
    $('outcome').textContent = outcomeText(run);
    // The pane and the explanation in view, wherever the page was scrolled
    // (at a large zoom the pane starts below the window's bottom).
    if (states.paneShown) $('pane-area').scrollIntoView?.({ block: 'nearest' });
  }

  // The editor, its file and the pane emptied, as at the start and by "Nuevo".
  function empty() {
    $('outcome').textContent = '';
    notes?.clear();
    editor.setText('');
    unsaved = false;
    fileName = '';
    openedBinary = false;
    pane.start(new Uint8Array(0), []);
  }

  // The window in its start state, as it is created.
  function start() {
    $('Label1').textContent = texts.Label1;
    empty();
    apply('start');
  }

  return {
    start,
    // Opens a file as "Abrir" does once its dialog has given it.
    open: (file) => command(() => openFile(file))(),
    // Selects a record's subject in the editor, with the focus when the
    // editor is enabled.
    goTo(record) {
      editor.select(record);
      if (states.editorEnabled) editor.focus();
    },
    // Whether the editor holds a text typed since it was last emptied,
    // opened or saved.
    unsaved: () => unsaved,
    typed() {
      unsaved = true;
    },
    // The kept text of an earlier visit, back in the editor as after
    // "Nuevo" and typing it.
    recover: (text, caption) =>
      command(() => {
        apply('mnunuevo');
        $('Label1').textContent = caption || texts.Label1;
        editor.setText(text);
        unsaved = true;
      })(),
    mnunuevo: command(() => {
      empty();
      apply('mnunuevo');
    }),
    mnuabrir: command(() => {
      apply('mnuabrir');
      const input = $('file-input');
      input.value = '';
      input.click();
    }),
    mnuguardar: command(save),
    // "Guardar como..." asked for by the question before the text goes:
    // answers whether the file was saved; a failure shows in a box.
    async saveAs() {
      try {
        return await save();
      } catch (e) {
        await failed(e);
        return false;
      }
    },
    mnulexico: command(() => analyse(Mode.Lexical, 'mnulexico')),
    mnusin: command(() => analyse(Mode.Syntactic, 'mnusin')),
    mnumod: command(() => apply('mnumod')),
  };
}
