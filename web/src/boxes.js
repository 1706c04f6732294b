// The message boxes and the save box: real modal dialogs that keep the focus
// inside; Escape answers No (or OK, or Cancelar) and cancels the save.
import { setCaption } from './texts.js';

// Tab and Shift+Tab go round the dialog's own controls, never out of it.
export function keepFocusIn(dialog) {
  dialog.addEventListener('keydown', (e) => {
    if (e.key !== 'Tab') return;
    const controls = [...dialog.querySelectorAll('button, input')].filter((c) => !c.disabled);
    if (controls.length === 0) return;
    const first = controls[0];
    const last = controls[controls.length - 1];
    const at = controls.indexOf(dialog.ownerDocument.activeElement);
    if (e.shiftKey && at <= 0) {
      e.preventDefault();
      last.focus();
    } else if (!e.shiftKey && (at === -1 || at === controls.length - 1)) {
      e.preventDefault();
      first.focus();
    }
  });
}

// The boxes of the page's `document`, their buttons captioned from the
// windows' `texts`.
export function createBoxes(document, texts) {
  const $ = (id) => document.getElementById(id);
  keepFocusIn($('box'));
  keepFocusIn($('save-box'));

  // A message box; answers whether Yes was chosen.
  function box(title, text, { error = false, question = false } = {}) {
    const choices = question ? [[texts.yes, true], [texts.no, false]] : [[texts.ok, false]];
    return choose(title, text, choices, { error, escape: false });
  }

  // The window's question before a text with unsaved changes goes: answers
  // 'save' (Sí, which Enter chooses), 'discard' (No) or 'cancel' (Cancelar,
  // or Escape).
  const askToSaveChanges = () =>
    choose(
      texts.program,
      texts['save-changes'],
      [
        [texts.yes, 'save'],
        [texts.no, 'discard'],
        [texts.cancel, 'cancel'],
      ],
      { escape: 'cancel' },
    );

  // A box with a button for each of `choices` ([caption, answer]), the
  // first one focused; answers the answer of the button pressed, or
  // `escape` for Escape.
  function choose(title, text, choices, { error = false, escape }) {
    const dialog = $('box');
    $('box-title').textContent = title;
    $('box-text').textContent = text;
    $('box-icon').hidden = !error;
    const buttons = $('box-buttons');
    buttons.replaceChildren();
    return new Promise((resolve) => {
      const onCancel = (e) => {
        e.preventDefault();
        answer(escape);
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
      const answer = (chosen) => {
        dialog.removeEventListener('cancel', onCancel);
        dialog.removeEventListener('keydown', onKey);
        dialog.close();
        resolve(chosen);
      };
      dialog.addEventListener('cancel', onCancel);
      dialog.addEventListener('keydown', onKey);
      for (const [caption, chosen] of choices) {
        const b = document.createElement('button');
        b.type = 'button';
        const key = setCaption(b, caption).toLowerCase();
        if (key) letters.set(key, b);
        b.addEventListener('click', () => answer(chosen));
        buttons.append(b);
      }
      // Counted, for the tests: a box shown.
      dialog.dataset.shown = String(Number(dialog.dataset.shown || 0) + 1);
      dialog.showModal();
      buttons.firstChild.focus();
    });
  }

  // The save box, its name field holding `name`; answers the name chosen,
  // or '' when the box is cancelled.
  async function askFileName(name) {
    const dialog = $('save-box');
    const field = $('save-name');
    field.value = name;
    const answer = await new Promise((resolve) => {
      dialog.addEventListener('close', () => resolve(dialog.returnValue), { once: true });
      dialog.returnValue = 'cancel';
      dialog.showModal();
      field.select();
    });
    return answer === 'save' ? field.value : '';
  }

  return { box, askToSaveChanges, askFileName };
}
