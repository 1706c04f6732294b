// The notes on the text after a syntactic analysis: what a text that the
// analyses pass may still lack to be a program (no declaration nor
// statement, a type keyword in the wrong case, a comment, a statement
// without an operator), listed under the editor with each note's title,
// place and explanation. They are never in the pane and never change the
// boxes; a note's place, followed, selects its subject in the editor as a
// finding's line does.
import { paragraphs } from './texts.js';

// The list of the page's `document`; `noteKinds` holds the kinds of note
// (the engine's), `choose(note)` runs when a note's place is followed.
export function createNotes(document, { noteKinds, choose }) {
  const $ = (id) => document.getElementById(id);
  const byId = new Map(noteKinds.map((k) => [k.kind, k]));

  function note(n) {
    const kind = byId.get(n.kind);
    const item = document.createElement('li');
    const title = document.createElement('p');
    title.className = 'note-title';
    title.textContent = `${kind.kind} ${kind.title}`;
    const place = document.createElement('button');
    place.type = 'button';
    place.className = 'note-place';
    place.textContent = `Línea ${n.line}, Columna ${n.column}`;
    place.addEventListener('click', () => choose(n));
    // The explanation folded, so that the notes never push the pane far
    // down: a student opens the one to read.
    const explanation = document.createElement('details');
    const summary = document.createElement('summary');
    summary.textContent = 'Explicación';
    const body = paragraphs(document, kind.explanation);
    explanation.append(summary, ...body);
    item.append(title, place, explanation);
    return item;
  }

  return {
    // The notes of a syntactic analysis' `run` (none for another run).
    show(run) {
      const notes = run.notes ?? [];
      $('notes-list').replaceChildren(...notes.map(note));
      const more = $('notes-more');
      more.hidden = notes.length === (run.note_count ?? 0);
      more.textContent = more.hidden ? '' : `Se muestran las primeras ${notes.length} de ${run.note_count.toLocaleString('es')} notas.`;
      $('notes').hidden = notes.length === 0;
    },
    clear() {
      this.show({});
    },
  };
}
