// The results pane, `txterror`: the pane of the analysis under way, its
// lines shown as the window showed them (those written before each box,
// then the rest), each line with a record a link to the record's place, and
// the record's explanation beside it while the line is pointed at or
// focused.

// The lines of a pane's text (CR LF after each) and, for each line, the
// index in `findings` of its record, or -1. The engine gives each record
// its line's index (`pane_index`).
export function paneLines(text, findings) {
  const lines = text.split('\r\n');
  if (lines[lines.length - 1] === '') lines.pop();
  const recordAt = new Int32Array(lines.length).fill(-1);
  for (let i = 0; i < findings.length; ++i) recordAt[findings.at(i).pane_index] = i;
  return { lines, recordAt };
}

// The pane of the page's `document`. `kindById` holds the kinds of finding
// (the engine's); `choose(record)` runs when a line's link is followed.
export function createPane(document, { kindById, choose }) {
  const pane = document.getElementById('txterror');
  const tip = document.getElementById('explanation');
  let lines = [];
  let recordAt = new Int32Array(0);
  let findings = [];
  let shown = 0;

  function explain(line, record) {
    if (!line) {
      tip.hidden = true;
      return;
    }
    const kind = kindById.get(record.kind);
    tip.textContent = `${kind.kind} ${kind.title}\n\n${kind.explanation}`;
    tip.hidden = false;
  }

  const recordOf = (target) => {
    const line = target && typeof target.closest === 'function' ? target.closest('a.finding') : null;
    return line ? [line, findings.at(Number(line.dataset.record))] : [null, null];
  };
  pane.addEventListener('click', (e) => {
    const [line, record] = recordOf(e.target);
    if (!line) return;
    e.preventDefault();
    choose(record);
  });
  for (const type of ['mouseover', 'focusin'])
    pane.addEventListener(type, (e) => {
      const [line, record] = recordOf(e.target);
      if (line) explain(line, record);
    });
  for (const type of ['mouseout', 'focusout'])
    pane.addEventListener(type, (e) => {
      const [line] = recordOf(e.target);
      const [into] = recordOf(e.relatedTarget);
      if (line && into !== line) explain(null);
    });

  return {
    // Empties the pane for an analysis whose pane is `text` with its
    // records `found`; showLines then shows its lines.
    start(text, found) {
      pane.replaceChildren();
      explain(null);
      ({ lines, recordAt } = paneLines(text, found));
      findings = found;
      shown = 0;
    },
    // Shows the lines up to the first `count` (all of them for Infinity).
    showLines(count) {
      const fragment = document.createDocumentFragment();
      for (; shown < Math.min(count, lines.length); ++shown) {
        const at = recordAt[shown];
        let line;
        if (at >= 0) {
          const record = findings.at(at);
          line = document.createElement('a');
          line.href = `#linea-${record.line}-columna-${record.column}`;
          line.className = 'line finding';
          line.dataset.record = String(at);
          line.setAttribute('aria-describedby', 'explanation');
        } else {
          line = document.createElement('div');
          line.className = 'line';
        }
        line.textContent = lines[shown];
        fragment.append(line);
      }
      pane.append(fragment);
    },
  };
}
