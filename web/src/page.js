// The page: the window's commands, states, boxes and results pane around the
// engine. The analyses, their texts, the windows' own texts (menus,
// captions, sections, the boxes' buttons), the byte rules and the kinds'
// explanations all come from the engine; the page only shows them, and
// every text from a file or the editor goes in as text, never as markup.
//
// This module wires the others to the page's document once the engine has
// started; it is the only one that does anything as it is loaded.
import { createAnalyser } from './analyser.js';
import { createBoxes } from './boxes.js';
import { createCommands } from './commands.js';
import { createEditor } from './editor.js';
import { createKeeper } from './keep.js';
import { createNotes } from './notes.js';
import { createPane } from './pane.js';
import { showTexts } from './texts.js';

const $ = (id) => document.getElementById(id);

// The script runs: the page is served, not opened as a file.
$('unserved').remove();

// The editor is made while the engine loads; the window stays hidden until
// the engine, which holds its texts, is there.
let commands = null;
let keeping = 0;
const keeper = createKeeper(globalThis.localStorage ?? null);
// What the student types is kept a moment after the typing stops, and at
// once when the page is left.
// A text this long would not fit in the storage (some five million
// characters for all of a site's pages): it is not tried, so that typing in
// it costs nothing.
const kKeptAtMost = 2000000;
const keepNow = () => {
  clearTimeout(keeping);
  keeping = 0;
  if (editor.length() > kKeptAtMost) keeper.forget();
  else keeper.keep(editor.text(), $('Label1').textContent);
};
const editor = createEditor($('txtarchivo'), $('caret'), {
  typed() {
    commands?.typed();
    clearTimeout(keeping);
    keeping = setTimeout(keepNow, 300);
  },
});
// The text found kept at the start, offered back until the first command.
const kept = keeper.kept();
// A file dropped on the page never replaces it, even before the window is
// shown.
document.addEventListener('dragover', (e) => e.preventDefault());
document.addEventListener('drop', (e) => e.preventDefault());

// Puts `text` on the clipboard: with the asynchronous clipboard where the
// page has it (served over HTTPS or from this computer), else with the copy
// command, whose event is given the text.
async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return;
  } catch {
    // Not there, or not allowed: the copy command below.
  }
  const give = (e) => {
    e.preventDefault();
    e.clipboardData.setData('text/plain', text);
  };
  document.addEventListener('copy', give, { once: true });
  document.execCommand('copy');
  document.removeEventListener('copy', give);
}

function startPage(engine, analyser) {
  const boxes = createBoxes(document, engine.texts);
  const pane = createPane(document, {
    kindById: engine.kindById,
    choose: (record) => commands.goTo(record),
  });
  const notes = createNotes(document, {
    noteKinds: engine.noteKinds,
    choose: (note) => commands.goTo(note),
  });
  commands = createCommands(document, { engine, analyser, editor, pane, boxes, notes });
  $('cancel').addEventListener('click', () => analyser.cancel());
  $('copy-pane').addEventListener('click', () => copyText(pane.text()));
  for (const id of ['mnunuevo', 'mnuabrir', 'mnuguardar', 'mnulexico', 'mnusin', 'mnumod'])
    $(id).addEventListener('click', commands[id]);
  $('mnuinfo').addEventListener('click', () => {
    $('form2').hidden = false;
    $('form2-back').focus();
  });
  $('form2-back').addEventListener('click', () => {
    $('form2').hidden = true;
    $('mnuinfo').focus();
  });
  $('mnuayuda').addEventListener('click', () => {
    $('form1').hidden = true;
    $('form3').hidden = false;
    $('form3-exit').focus();
  });
  // A fresh main window in its start state, once a text that was never
  // saved is saved (Sí, then "Guardar como...") or let go (No); else
  // (Cancelar, or the save cancelled) the main window as it was.
  $('form3-exit').addEventListener('click', async () => {
    const answer = commands.unsaved() ? await boxes.askToSaveChanges() : 'discard';
    const discard = answer === 'discard' || (answer === 'save' && (await commands.saveAs()));
    $('form3').hidden = true;
    if (discard) commands.start();
    $('form1').hidden = false;
    $('mnunuevo').focus();
  });
  if (kept) {
    $('recover').hidden = false;
    $('recover').addEventListener('click', () => commands.recover(kept.text, kept.caption));
  }
  window.addEventListener('pagehide', () => {
    if (keeping) keepNow();
  });
  // The browser's own question before a reload or a closed tab loses a
  // text that no file holds.
  window.addEventListener('beforeunload', (e) => {
    if (keeping) keepNow();
    if (!commands.unsaved()) return;
    e.preventDefault();
    e.returnValue = '';
  });
  $('file-input').addEventListener('change', (e) => {
    const file = e.target.files[0];
    if (file) commands.open(file);
  });
  // A file dropped anywhere on the main window opens as with "Abrir".
  document.addEventListener('drop', (e) => {
    const file = e.dataTransfer && e.dataTransfer.files[0];
    if (file && !$('form1').hidden) commands.open(file);
  });

  showTexts(document, engine.texts);
  commands.start();
  $('form1').hidden = false;
}

// The engine lives in the worker alone: it opens and saves files and runs
// the analyses there, and hands the page the windows' texts and the kinds'
// explanations as it starts. The page compiles its WebAssembly once, so that
// each fresh worker starts without compiling it again.
fetch('velmaro-engine.wasm')
  .then((r) => {
    if (!r.ok) throw new Error(`velmaro-engine.wasm: ${r.status} ${r.statusText}`);
    return r.arrayBuffer();
  })
  .then((bytes) => WebAssembly.compile(bytes))
  .then(async (wasm) => {
    const analyser = createAnalyser(wasm);
    const { texts, kinds, noteKinds } = await analyser.ready;
    return [{ texts, kinds, noteKinds, kindById: new Map(kinds.map((k) => [k.kind, k])) }, analyser];
  })
  .then(
    ([engine, analyser]) => {
      startPage(engine, analyser);
      // For the tests and the measurements: ready, and when since navigation.
      document.body.dataset.readyAt = String(Math.round(performance.now()));
      document.body.dataset.ready = 'true';
    },
    (e) => {
      $('status').textContent = `No se pudo iniciar el motor de análisis: ${e && e.message ? e.message : e}`;
    },
  );
