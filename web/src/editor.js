// The editor, `txtarchivo`: CodeMirror in a shadow root, with the caret's
// line and column under it, the findings underlined and a disabled look.
import { Compartment, EditorState, RangeSetBuilder, StateEffect, StateField, Transaction } from '@codemirror/state';
import { Decoration, EditorView, ViewPlugin, drawSelection, keymap, lineNumbers } from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';

// The findings' subjects as the last analysis gave them, offsets in pairs
// sorted by their starts, and the changes made to the text since then (by
// which a finding's or a note's subject is found where it stands now). Only
// the subjects in view are drawn (a text can hold a million of them), each
// mapped through the changes.
const setSubjects = StateEffect.define();
const subjectsField = StateField.define({
  create: () => ({ offsets: new Int32Array(0), since: null }),
  update(value, tr) {
    for (const e of tr.effects) if (e.is(setSubjects)) return { offsets: e.value, since: null };
    if (!tr.docChanged) return value;
    return { offsets: value.offsets, since: value.since ? value.since.compose(tr.changes) : tr.changes };
  },
});
const findingMark = Decoration.mark({ class: 'cm-finding' });

// The first pair of `offsets` whose start is at `at` or after it.
function firstFrom(offsets, at) {
  let low = 0;
  let high = offsets.length / 2;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (offsets[2 * mid] < at) low = mid + 1;
    else high = mid;
  }
  return low;
}

function subjectsInView(view) {
  const { offsets, since } = view.state.field(subjectsField);
  const builder = new RangeSetBuilder();
  if (offsets.length === 0) return builder.finish();
  const back = since && since.invertedDesc;
  let next = 0;
  for (const range of view.visibleRanges) {
    const from = back ? back.mapPos(range.from, -1) : range.from;
    const to = back ? back.mapPos(range.to, 1) : range.to;
    // A subject that starts just before the view and reaches into it.
    let i = Math.max(next, firstFrom(offsets, from) - 1);
    for (; i < offsets.length / 2 && offsets[2 * i] <= to; ++i) {
      const a = since ? since.mapPos(offsets[2 * i], 1) : offsets[2 * i];
      const b = since ? since.mapPos(offsets[2 * i + 1], -1) : offsets[2 * i + 1];
      if (b > a && b > range.from) builder.add(a, b, findingMark);
    }
    next = i;
  }
  return builder.finish();
}

const subjectsDrawn = ViewPlugin.fromClass(
  class {
    constructor(view) {
      this.decorations = subjectsInView(view);
    }
    update(u) {
      if (u.docChanged || u.viewportChanged || u.startState.field(subjectsField) !== u.state.field(subjectsField))
        this.decorations = subjectsInView(u.view);
    }
  },
  { decorations: (p) => p.decorations },
);

// The subject chosen last in the pane or the notes, marked in the text
// itself: its mark is drawn by the very update that selects it, where the
// selection's own layer waits for a later frame's measure, which a busy
// machine has been seen to leave undrawn in the held editor. It goes as
// soon as the selection moves elsewhere.
const setChosen = StateEffect.define();
const chosenMark = Decoration.mark({ class: 'cm-chosen' });
const chosenField = StateField.define({
  create: () => Decoration.none,
  update(marks, tr) {
    for (const e of tr.effects) {
      if (!e.is(setChosen)) continue;
      const { from, to } = e.value;
      return to > from ? Decoration.set([chosenMark.range(from, to)]) : Decoration.none;
    }
    if (tr.selection) return Decoration.none;
    return marks.map(tr.changes);
  },
  provide: (field) => EditorView.decorations.from(field),
});

// The offset in `doc` of a place (line, column counted in code points, from
// 1), as the editor counts it; a place past a line's end or past the last
// line stands at that end. (The worker finds the subjects' offsets in one
// walk over the text, held against this in the page's tests.)
export function offsetOf(doc, place) {
  if (place.line > doc.lines) return doc.length;
  const line = doc.line(Math.max(1, place.line));
  let at = 0;
  for (let column = 1; column < place.column && at < line.length; ++column)
    at += line.text.codePointAt(at) > 0xffff ? 2 : 1;
  return line.from + at;
}

export function caretText(state) {
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  const column = [...line.text.slice(0, head - line.from)].length + 1;
  return `Línea ${line.number}, Columna ${column}`;
}

const theme = EditorView.theme({
  '&': { height: '15em', background: '#fff', fontWeight: 'bold' },
  '.cm-scroller': { fontFamily: '"DejaVu Sans Mono", monospace' },
  // The held editor's grey is behind the selection's layer, not on the text
  // above it, which would hide the selection.
  '&.velmaro-disabled, &.velmaro-disabled .cm-gutters': { background: '#e6e6e6' },
  '&.velmaro-disabled .cm-content, &.velmaro-disabled .cm-gutters': { color: '#444' },
  // The selection shows in the held editor too: a light fill that keeps the
  // text readable, edged in a blue of more than 3:1 against both
  // backgrounds.
  '.cm-selectionBackground, &.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground': {
    background: '#b3cdf5',
    outline: '2px solid #1a4fa0',
  },
  '.cm-finding': { textDecoration: 'underline wavy #c00000', textDecorationSkipInk: 'none' },
  // The chosen subject in the held editor: the selection's colours.
  '&.velmaro-disabled .cm-chosen': { background: '#b3cdf5', outline: '2px solid #1a4fa0' },
});
const disabled = [
  EditorView.editable.of(false),
  EditorState.readOnly.of(true),
  EditorView.editorAttributes.of({ class: 'velmaro-disabled' }),
];

// The editor inside `host`, writing the caret's place into `caret`;
// `typed()` runs after each change that the student made (typing,
// deleting, pasting, dropping, undoing), not after a text set by the page.
export function createEditor(host, caret, { typed = () => {} } = {}) {
  const editable = new Compartment();
  // In a shadow root, where the editor's styles are constructed style
  // sheets: the page's policy allows no style element of a script's making.
  const shadow = host.attachShadow({ mode: 'open' });
  const view = new EditorView({
    root: shadow,
    parent: shadow,
    state: EditorState.create({
      doc: '',
      extensions: [
        lineNumbers(),
        history(),
        drawSelection(),
        subjectsField,
        subjectsDrawn,
        chosenField,
        theme,
        editable.of([]),
        keymap.of([...defaultKeymap, ...historyKeymap]),
        EditorView.contentAttributes.of({ 'aria-label': 'Editor' }),
        EditorView.updateListener.of((u) => {
          if (u.selectionSet || u.docChanged) caret.textContent = caretText(u.state);
          if (u.transactions.some((tr) => tr.docChanged && tr.annotation(Transaction.userEvent)))
            typed();
        }),
      ],
    }),
  });
  caret.textContent = caretText(view.state);


  return {
    text: () => view.state.doc.toString(),
    length: () => view.state.doc.length,
    // The text in parts of about `size` characters, one after another.
    *textParts(size = 1 << 19) {
      const doc = view.state.doc;
      for (let from = 0; from < doc.length; from += size) yield doc.sliceString(from, from + size);
    },
    // A new text, the caret at its start and no finding underlined. As in
    // the window, no undo brings the text of before back (nor keeps it).
    setText(text) {
      view.dispatch({
        changes: { from: 0, to: view.state.doc.length, insert: text },
        selection: { anchor: 0 },
        effects: setSubjects.of(new Int32Array(0)),
        annotations: Transaction.addToHistory.of(false),
      });
    },
    // The same, a part at a time, a task each: a long text never holds the
    // page up for long. Parts end after a line end (never between CR and
    // LF, which would make two line ends) or, in a line longer than a part,
    // between two characters.
    async setTextInParts(text, size = 1 << 19) {
      let from = 0;
      while (from < text.length || from === 0) {
        let to = Math.min(text.length, from + size);
        if (to < text.length) {
          const lineEnd = text.lastIndexOf('\n', to - 1);
          if (lineEnd >= from) to = lineEnd + 1;
          else {
            if (text[to] === '\n') ++to;
            else if (/[\uD800-\uDBFF]/.test(text[to - 1])) --to;
          }
        }
        const part = text.slice(from, to);
        if (from === 0) this.setText(part);
        else
          view.dispatch({
            changes: { from: view.state.doc.length, insert: part },
            annotations: Transaction.addToHistory.of(false),
          });
        from = to;
        if (from >= text.length) break;
        await new Promise((resolve) => setTimeout(resolve, 0));
      }
    },
    setEnabled(on) {
      view.dispatch({ effects: editable.reconfigure(on ? [] : disabled) });
      view.contentDOM.setAttribute('aria-disabled', String(!on));
    },
    focus: () => view.focus(),
    // Selects a record's subject (its offsets `from` and `to` in the text
    // as it was analysed) where it stands now, as it is underlined, and
    // scrolls it into view.
    select({ from, to }) {
      const { since } = view.state.field(subjectsField);
      const length = view.state.doc.length;
      const a = Math.min(since ? since.mapPos(from, 1) : from, length);
      const b = Math.max(a, Math.min(since ? since.mapPos(to, -1) : to, length));
      view.dispatch({
        selection: { anchor: a, head: b },
        effects: setChosen.of({ from: a, to: b }),
        scrollIntoView: true,
      });
    },
    // Underlines the subjects at `offsets` (from and to in pairs, sorted by
    // their starts; none when it is empty).
    underline(offsets) {
      view.dispatch({ effects: setSubjects.of(offsets) });
    },
  };
}
