// The results pane, `txterror`: the pane of the analysis under way, its
// lines shown as the window showed them (those written before each box,
// then the rest), each line with a record a link to the record's place, and
// the record's explanation beside it while the line is pointed at, focused
// or chosen.
//
// The pane holds its whole text as data and draws only the lines in view
// and a margin around them, each at its own place in a block as tall as all
// of them: a pane of a million lines draws as fast as one of a hundred. The
// arrow keys, Page Up and Down, Home and End move among its lines, one of
// which at a time is in the page's Tab order.

import { lineStarts, paneLine, recordsByLine } from './records.js';

// Lines drawn above and below those in view.
const kMargin = 30;

// The pane of the page's `document`. `kindById` holds the kinds of finding
// (the engine's); `choose(record)` runs when a line's link is followed.
export function createPane(document, { kindById, choose }) {
  const pane = document.getElementById('txterror');
  const tip = document.getElementById('explanation');
  const block = document.createElement('div');
  block.className = 'pane-lines';
  pane.replaceChildren(block);

  let text = '';
  let starts = new Int32Array(1);
  let recordAt = new Int32Array(0);
  let findings = [];
  let shown = 0;
  // The line in the Tab order, and the line chosen last (-1: none).
  let current = 0;
  let chosen = -1;
  let lineHeight = 0;
  const drawn = new Map();

  const lineCount = () => starts.length - 1;
  const lineText = (i) => paneLine(text, starts, i);

  function explain(i) {
    const at = i >= 0 && i < shown ? recordAt[i] : -1;
    if (at < 0) {
      tip.hidden = true;
      return;
    }
    const kind = kindById.get(findings.at(at).kind);
    tip.textContent = `${kind.kind} ${kind.title}\n\n${kind.explanation}`;
    tip.hidden = false;
  }

  function makeLine(i) {
    const at = recordAt[i];
    let line;
    if (at >= 0) {
      const record = findings.at(at);
      line = document.createElement('a');
      line.href = `#linea-${record.line}-columna-${record.column}`;
      line.className = 'line finding';
      line.setAttribute('aria-describedby', 'explanation');
    } else {
      line = document.createElement('div');
      line.className = 'line';
    }
    line.dataset.index = String(i);
    line.textContent = lineText(i);
    line.style.top = `${i * lineHeight}px`;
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
    block.style.height = `${shown * lineHeight}px`;
    const first = Math.max(0, Math.floor(pane.scrollTop / (lineHeight || 1)) - kMargin);
    const end = Math.min(shown, Math.ceil((pane.scrollTop + pane.clientHeight) / (lineHeight || 1)) + kMargin);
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
    e.clipboardData.setData('text/plain', text);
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
  globalThis.addEventListener?.('resize', () => {
    lineHeight = 0;
    for (const line of drawn.values()) line.remove();
    drawn.clear();
    drawSoon();
  });

  // Moves the Tab order's line to `i`, scrolled into view, with the focus.
  function moveTo(i) {
    current = Math.max(0, Math.min(shown - 1, i));
    const top = current * lineHeight;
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
    if (i < 0 || recordAt[i] < 0) return;
    e.preventDefault();
    chosen = i;
    current = i;
    draw();
    explain(i);
    choose(findings.at(recordAt[i]));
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
      if (i >= 0 && recordAt[i] >= 0) explain(i);
    });
  for (const type of ['mouseout', 'focusout'])
    pane.addEventListener(type, (e) => {
      const i = indexOf(e.target);
      if (i >= 0 && indexOf(e.relatedTarget) !== i) explain(chosen);
    });

  return {
    // Empties the pane for an analysis whose pane is `paneText` with its
    // records `found` (and, from the worker, its line starts and the record
    // on each line); showLines then shows its lines.
    start(paneText, found, known = {}) {
      text = paneText;
      findings = found;
      starts = known.starts ?? lineStarts(paneText);
      recordAt = known.recordAt ?? recordsByLine(lineCount(), found);
      shown = 0;
      current = 0;
      chosen = -1;
      for (const line of drawn.values()) line.remove();
      drawn.clear();
      pane.scrollTop = 0;
      explain(-1);
      draw();
    },
    // Shows the lines up to the first `count` (all of them for Infinity).
    showLines(count) {
      shown = Math.min(count, lineCount());
      draw();
    },
    // The whole pane as text, as the window's pane would copy it.
    text: () => text,
  };
}
