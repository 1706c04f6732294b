// The editor, `txtarchivo`: CodeMirror in a shadow root, with the caret's
// line and column under it, the findings underlined and a disabled look.
import { Compartment, EditorState, StateEffect, StateField, Transaction } from '@codemirror/state';
import { Decoration, EditorView, drawSelection, keymap, lineNumbers } from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';

const setFindings = StateEffect.define();
const findingMarks = StateField.define({
  create: () => Decoration.none,
  update(marks, tr) {
    for (const e of tr.effects) if (e.is(setFindings)) return e.value;
    return marks.map(tr.changes);
  },
  provide: (f) => EditorView.decorations.from(f),
});

// The offset in `doc` of a place (line, column counted in code points, from
// 1); a place past a line's end or past the last line stands at that end.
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
        findingMarks,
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

  // The range of a record's subject.
  const rangeOf = (record) => {
    const doc = view.state.doc;
    const from = offsetOf(doc, { line: record.line, column: record.column });
    const to = offsetOf(doc, { line: record.end_line, column: record.end_column });
    return { from, to: Math.max(from, to) };
  };

  return {
    text: () => view.state.doc.toString(),
    // A new text, the caret at its start and no finding underlined.
    setText(text) {
      view.dispatch({
        changes: { from: 0, to: view.state.doc.length, insert: text },
        selection: { anchor: 0 },
        effects: setFindings.of(Decoration.none),
      });
    },
    setEnabled(on) {
      view.dispatch({ effects: editable.reconfigure(on ? [] : disabled) });
      view.contentDOM.setAttribute('aria-disabled', String(!on));
    },
    focus: () => view.focus(),
    // Selects a record's subject and scrolls it into view.
    select(record) {
      const { from, to } = rangeOf(record);
      view.dispatch({ selection: { anchor: from, head: to }, scrollIntoView: true });
    },
    // Underlines the subjects of `findings` (none when it is empty).
    underline(findings) {
      const marks = [];
      for (let i = 0; i < findings.length; ++i) {
        const { from, to } = rangeOf(findings.at(i));
        if (to > from) marks.push(Decoration.mark({ class: 'cm-finding' }).range(from, to));
      }
      view.dispatch({ effects: setFindings.of(Decoration.set(marks, true)) });
    },
  };
}
