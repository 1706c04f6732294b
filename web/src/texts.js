// The windows' texts as the window shows them: captions with their access
// keys, labels, the members' names. The texts themselves come from the
// engine's table (`engine.texts`); this only puts them on the page's
// elements, always as text.

// A caption as the toolkit reads it: "&" marks the access key's letter,
// "&&" stands for "&" itself, and a last "&" with nothing after it stays.
export function mnemonic(text) {
  let before = '';
  for (let i = 0; i < text.length; ++i) {
    if (text[i] !== '&' || i + 1 === text.length) {
      before += text[i];
    } else if (text[i + 1] === '&') {
      before += '&';
      ++i;
    } else {
      const key = String.fromCodePoint(text.codePointAt(i + 1));
      return { before, key, after: text.slice(i + 1 + key.length).replaceAll('&&', '&') };
    }
  }
  return { before, key: '', after: '' };
}

export function withoutMnemonic(text) {
  const m = mnemonic(text);
  return m.before + m.key + m.after;
}

// A button's caption with its access key's letter underlined, as the window
// underlines it; answers the letter ('' when there is none).
export function setCaption(button, text) {
  const { before, key, after } = mnemonic(text);
  const letter = button.ownerDocument.createElement('u');
  letter.textContent = key;
  button.replaceChildren(...(key ? [before, letter, after] : [before]));
  return key;
}

// Every text of the page's window from the engine's table. Each button that
// has a mnemonic gets it as its access key, the first one where two share a
// letter (the window's menus keep theirs apart; the page shows them all at
// once).
export function showTexts(document, texts) {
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
  document.getElementById('form3-members').replaceChildren(...members);
  document.title = texts.program;
}

// An explanation's paragraphs as elements of `document`, each a flowing
// text: the engine writes them wrapped for a terminal, a blank line between
// two.
export const paragraphs = (document, text) =>
  text.split(/\n\s*\n/).map((words) => {
    const p = document.createElement('p');
    p.textContent = words.replace(/\s*\n\s*/g, ' ').trim();
    return p;
  });

// What an analysis found, for the line under the editor that screen readers
// announce: "Análisis sintáctico: sin hallazgos", "Análisis léxico: 2
// hallazgos", "Análisis sintáctico: sin hallazgos; 1 nota".
export function outcomeText(run) {
  const name = run.analysis === 'lexical' ? 'Análisis léxico' : 'Análisis sintáctico';
  const count = (n, one, many) => (n === 1 ? `1 ${one}` : `${n.toLocaleString('es')} ${many}`);
  const n = run.findings.length;
  const notes = run.note_count ? `; ${count(run.note_count, 'nota', 'notas')}` : '';
  return `${name}: ${n === 0 ? 'sin hallazgos' : count(n, 'hallazgo', 'hallazgos')}${notes}`;
}
