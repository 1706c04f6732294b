// The results pane, `txterror`: the pane of the analysis under way, its
// lines shown as the window showed them (those written before each box,
// then the rest), each line with a record a link to the record's place, and
// the record's explanation beside it while the line is pointed at, focused
// or chosen.
//
// The pane holds its whole text as data (its UTF-8 bytes and the start of
// each line, the record of its line i the run's record i) and draws only the lines in view
// and a margin around them, each at its own place in a block as tall as all
// of them: a pane of a million lines draws as fast as one of a hundred. The
// arrow keys, Page Up and Down, Home and End move among its lines, one of
// which at a time is in the page's Tab order.

import { lineStarts, paneLine, paneText } from './records.js';
import { paragraphs } from './texts.js';

// Lines drawn above and below those in view.
const kMargin = 30;

// Where the explanation goes under the chosen line rather than beside the
// pane (velmaro.css lays the pane out by the same width).
const kNarrow = '(max-width: 47.99em)';


// The pane of the page's `document`. `kindById` holds the kinds of finding
// (the engine's); `choose(record)` runs when a line's link is followed.
export function createPane(document, { kindById, choose }) {
  const pane = document.getElementById('txterror');
  const tip = document.getElementById('explanation');
  const block = document.createElement('div');
  block.className = 'pane-lines';
  pane.replaceChildren(block);

  let bytes = new Uint8Array(0);
  let starts = new Int32Array(1);
  let findings = [];
  let shown = 0;
  // The line in the Tab order, and the line chosen last (-1: none).
  let current = 0;
  let chosen = -1;
  let lineHeight = 0;
  const drawn = new Map();

  const lineCount = () => starts.length - 1;
  const lineText = (i) => paneLine(bytes, starts, i);
  // The record of the line `i`, or -1.
  const recordOf = (i) => (i < findings.length ? i : -1);

  // The line whose explanation is shown, and, on a narrow screen, the line
  // it stands under inside the pane (-1: beside the pane, or none), with its
  // height there.
  let explained = -1;
  let under = -1;
  let underHeight = 0;
  const narrow = globalThis.matchMedia?.(kNarrow);
  const home = tip.parentNode;
  const homeNext = tip.nextSibling;

  function explain(i) {
    const at = i >= 0 && i < shown ? recordOf(i) : -1;
    const before = explained >= 0 ? recordOf(explained) : -1;
    explained = at < 0 ? -1 : i;
    if (at >= 0 && at !== before) {
      const kind = kindById.get(findings.at(at).kind);
      const title = document.createElement('p');
      title.className = 'explanation-title';
      title.textContent = `${kind.kind} ${kind.title}`;
      const body = paragraphs(document, kind.explanation);
      tip.replaceChildren(title, ...body);
    }
    tip.hidden = at < 0;
    place();
  }

  // On a narrow screen the chosen line's explanation stands under it, in
  // the pane, the lines after it moved down; else beside the pane.
  function place() {
    const wanted = narrow?.matches && explained >= 0 && explained === chosen ? chosen : -1;
    if (wanted >= 0) {
      if (tip.parentNode !== block) block.append(tip);
      tip.style.top = `${(wanted + 1) * lineHeight}px`;
      underHeight = tip.getBoundingClientRect().height;
    } else {
      if (tip.parentNode !== home) home.insertBefore(tip, homeNext);
      tip.style.top = '';
      underHeight = 0;
    }
    if (wanted !== under || under >= 0) {
      under = wanted;
      for (const [i, line] of drawn) line.style.top = `${topOf(i)}px`;
      draw();
    }
  }
  narrow?.addEventListener?.('change', () => place());

  const topOf = (i) => i * lineHeight + (under >= 0 && i > under ? underHeight : 0);
  // The line at `y` in the block.
  const lineAt = (y) => {
    const h = lineHeight || 1;
    if (under < 0 || y < (under + 1) * h) return Math.floor(y / h);
    return Math.max(under + 1, Math.floor((y - underHeight) / h));
  };

  function makeLine(i) {
    const at = recordOf(i);
    let line;
    if (at >= 0) {
      line = document.createElement('a');
      line.href = `#hallazgo-${at + 1}`;
      line.className = 'line finding';
      line.setAttribute('aria-describedby', 'explanation');
    } else {
      line = document.createElement('div');
      line.className = 'line';
    }
    line.dataset.index = String(i);
    line.textContent = lineText(i);
    line.style.top = `${topOf(i)}px`;
    return line;
  }

  function measure() {
    const probe = makeLine(0);
    probe.textContent = 'X';
    block.append(probe);
    lineHeight = probe.getBoundingClientRect().height || 24;
    probe.remove();
  }

  // Draws the lines in view and the margin, and the current and chosen
  // lines wherever they are; takes away the others.
  function draw() {
    if (shown > 0 && lineHeight === 0) measure();
    block.style.height = `${shown * lineHeight + underHeight}px`;
    const first = Math.max(0, lineAt(pane.scrollTop) - kMargin);
    const end = Math.min(shown, lineAt(pane.scrollTop + pane.clientHeight) + 1 + kMargin);
    const wanted = (i) => (i >= first && i < end) || i === current || i === chosen;
    for (const [i, line] of drawn)
      if (!wanted(i) || i >= shown) {
        line.remove();
        drawn.delete(i);
      }
    // In the order of the lines, as a screen reader reads them.
    const indices = [];
    for (let i = first; i < end; ++i) indices.push(i);
    for (const i of new Set([current, chosen]))
      if (i >= 0 && i < shown && (i < first || i >= end)) indices.push(i);
    indices.sort((a, b) => a - b);
    let next = block.firstChild;
    for (const i of indices) {
      let line = drawn.get(i);
      if (!line) {
        line = makeLine(i);
        drawn.set(i, line);
        block.insertBefore(line, next);
      } else {
        next = line.nextSibling;
      }
      line.tabIndex = i === current ? 0 : -1;
      line.classList.toggle('chosen', i === chosen);
      if (i === chosen) line.setAttribute('aria-current', 'true');
      else line.removeAttribute('aria-current');
    }
  }

  // Ctrl+A in the pane takes the whole pane, drawn or not, for a copy.
  let all = false;
  pane.addEventListener('keydown', (e) => {
    if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'a') {
      e.preventDefault();
      all = true;
      document.getSelection()?.selectAllChildren(block);
    }
  });
  pane.addEventListener('mousedown', () => {
    all = false;
  });
  document.addEventListener('copy', (e) => {
    if (!all || !pane.contains(document.activeElement)) return;
    e.preventDefault();
    e.clipboardData.setData('text/plain', paneText(bytes));
  });

  let drawing = 0;
  const drawSoon = () => {
    if (!drawing)
      drawing = requestAnimationFrame(() => {
        drawing = 0;
        draw();
      });
  };
  pane.addEventListener('scroll', drawSoon);
  // A zoom or a new font size can change the lines' height: the lines
  // drawn keep their elements (and the focus), at their new places.
  globalThis.addEventListener?.('resize', () => {
    if (shown === 0) return;
    measure();
    place();
    for (const [i, line] of drawn) line.style.top = `${topOf(i)}px`;
    drawSoon();
  });

  // Moves the Tab order's line to `i`, scrolled into view, with the focus.
  function moveTo(i) {
    current = Math.max(0, Math.min(shown - 1, i));
    const top = topOf(current);
    if (top < pane.scrollTop) pane.scrollTop = top;
    else if (top + lineHeight > pane.scrollTop + pane.clientHeight)
      pane.scrollTop = top + lineHeight - pane.clientHeight;
    draw();
    drawn.get(current)?.focus();
  }

  const indexOf = (target) => {
    const line = target && typeof target.closest === 'function' ? target.closest('.line') : null;
    return line && block.contains(line) ? Number(line.dataset.index) : -1;
  };
  pane.addEventListener('click', (e) => {
    const i = indexOf(e.target);
    if (i < 0 || recordOf(i) < 0) return;
    e.preventDefault();
    chosen = i;
    current = i;
    draw();
    explain(i);
    // Under the line on a narrow screen: the line and as much of its
    // explanation as the pane holds.
    if (under === i) {
      const bottom = topOf(i) + lineHeight + underHeight;
      pane.scrollTop = Math.min(topOf(i), Math.max(pane.scrollTop, bottom - pane.clientHeight));
    }
    choose(findings.at(i));
  });
  pane.addEventListener('keydown', (e) => {
    if (shown === 0 || e.altKey || e.ctrlKey || e.metaKey) return;
    const inView = Math.max(1, Math.floor(pane.clientHeight / lineHeight) - 1);
    const at = indexOf(e.target);
    const from = at >= 0 ? at : current;
    const to = {
      ArrowDown: from + (at >= 0 ? 1 : 0),
      ArrowUp: from - 1,
      PageDown: from + inView,
      PageUp: from - inView,
      Home: 0,
      End: shown - 1,
    }[e.key];
    if (to === undefined) return;
    e.preventDefault();
    moveTo(to);
  });
  for (const type of ['mouseover', 'focusin'])
    pane.addEventListener(type, (e) => {
      const i = indexOf(e.target);
      // Under a line, only the chosen line's: pointing elsewhere would move
      // the lines under the pointer.
      if (i >= 0 && recordOf(i) >= 0 && under < 0) explain(i);
    });
  for (const type of ['mouseout', 'focusout'])
    pane.addEventListener(type, (e) => {
      const i = indexOf(e.target);
      if (i >= 0 && indexOf(e.relatedTarget) !== i && under < 0) explain(chosen);
    });

  return {
    // Empties the pane for an analysis whose pane is `paneBytes` (UTF-8)
    // with its records `found` (and, from the worker, its line starts);
    // showLines then shows its lines.
    start(paneBytes, found, known = {}) {
      bytes = paneBytes;
      findings = found;
      starts = known.starts ?? lineStarts(paneBytes);
      shown = 0;
      current = 0;
      chosen = -1;
      for (const line of drawn.values()) line.remove();
      drawn.clear();
      pane.scrollTop = 0;
      explain(-1);
    },
    // Shows the lines up to the first `count` (all of them for Infinity).
    showLines(count) {
      shown = Math.min(count, lineCount());
      draw();
    },
    // The whole pane as text, as the window's pane would copy it.
    text: () => paneText(bytes),
  };
}
