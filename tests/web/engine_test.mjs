// The page's engine under Node against the native checker: on every example
// and a table of texts, the same pane, boxes, records, encoding and line ends
// as `velmaro-check --format=json`, in each mode, each record with the index
// of its pane line; and the kinds' texts as `--explain` gives them.
// Usage: node --test engine_test.mjs (VELMARO_CHECK, VELMARO_ENGINE and
// VELMARO_EXAMPLES in the environment).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startEngine, Mode } from '../../web/src/engine.js';
import { packColumns, packRun, paneLine, unpackRun } from '../../web/src/records.js';

const checker = process.env.VELMARO_CHECK;
const examples = process.env.VELMARO_EXAMPLES;
const engine = await startEngine(
  createRequire(import.meta.url)(process.env.VELMARO_ENGINE),
  fs.readFileSync(process.env.VELMARO_ENGINE.replace(/\.js$/, '.wasm')),
);

const modes = [
  [Mode.Both, []],
  [Mode.Lexical, ['--lexical']],
  [Mode.Syntactic, ['--syntactic']],
  [Mode.All, ['--all-analyses']],
];

function checkerJson(file, options) {
  const r = spawnSync(checker, ['--format=json', ...options, file], { maxBuffer: 1 << 30 });
  assert.ok(r.status === 0 || r.status === 1, `velmaro-check: ${r.stderr}`);
  return JSON.parse(r.stdout.toString('utf8'));
}

// What the engine says of a file: opened as the page opens it, then analysed.
function engineJson(bytes, mode) {
  const opened = engine.open(bytes);
  const result = engine.analyse(opened.text, mode);
  return { opened, result };
}

function expectSame(file, label) {
  const bytes = fs.readFileSync(file);
  const kinds = new Set();
  for (const [mode, options] of modes) {
    const native = checkerJson(file, options);
    const { opened, result } = engineJson(bytes, mode);
    const columnsRun = engine.analyseColumns(opened.text.replaceAll('\r\n', '\n'), mode);
    assert.equal(columnsRun.clean, result.clean);
    const what = `${label} ${options.join(' ') || '(both)'}`;
    assert.equal(opened.encoding, native.encoding, what);
    assert.equal(opened.line_ends, native.line_ends, what);
    assert.equal(result.clean, native.clean, what);
    assert.equal(result.analyses.length, native.analyses.length, what);
    result.analyses.forEach((a, i) => {
      const n = native.analyses[i];
      assert.equal(a.analysis, n.analysis, what);
      assert.equal(a.pane, n.pane, what);
      assert.equal(a.pane_visible, n.pane_visible, what);
      assert.deepEqual(a.dialogs, n.dialogs, what);
      // The records as the checker's, and each at its line of the pane.
      assert.deepEqual(
        a.findings.map(({ pane_index, ...record }) => record),
        n.findings,
        what,
      );
      // As the worker hands it to the page: the boxes in order with the
      // pane's line count at each, each record's line of the pane its text,
      // and the record found on that line.
      const editorText = opened.text.replaceAll('\r\n', '\n');
      const { packed, transfer } = packRun(structuredClone(a), editorText);
      const run = unpackRun(structuredClone(packed, { transfer }));
      assert.deepEqual(run.dialogs, n.dialogs, what);
      a.findings.forEach((f, i) => {
        assert.equal(f.pane_index, i, what);
        assert.equal(paneLine(run.paneBytes, run.starts, i), f.text, what);
      });
      // The records' numbers read from the engine's columns: the same run
      // as the one packed from its JSON.
      const fast = unpackRun(packColumns(columnsRun.analyses[i], editorText).packed);
      const { findings, ...rest } = run;
      // (Only runs in columns carry the notes, which the page lists.)
      const { findings: fastFindings, notes: _notes, note_count: _noteCount, ...fastRest } = fast;
      assert.deepEqual(fastRest, rest, what);
      assert.equal(fastFindings.length, findings.length, what);
      for (let k = 0; k < findings.length; ++k) assert.deepEqual(fastFindings.at(k), findings.at(k), what);
      if (a.analysis === 'syntactic') assert.equal(a.handoff, n.handoff, what);
      for (const f of a.findings) kinds.add(f.kind);
    });
  }
  return kinds;
}

const texts = [
  ['foreign characters', 'int a = 5; # @\r\na = a $ 1;\r\n'],
  ['bad name', 'int 2x, y;\r\n'],
  ['wrong types', 'int a = 2.5;\r\nfloat f = "x";\r\n'],
  ['char values', "char c = 'ab';\r\nchar d = e;\r\nchar g = 'h';\r\n"],
  ['String values', 'String s = hola;\r\nString t = "bien";\r\n'],
  ['bad syntax', 'int a b;\r\nint ;\r\n'],
  ['repeated names', 'int a, b;\r\nfloat a;\r\ndouble b;\r\n'],
  ['statements', 'int a;\r\na = (a + 2);\r\na = \xC3\xB1 + ;\r\na = a +\r\n'],
  ['statement cut short', 'int a;\r\na = a +'],
  ['LF line ends', 'int a;\n\nint 2x;\n'],
  ['CR line ends', 'int a;\ra = b;\r'],
  ['mixed line ends', 'int a;\r\nint b;\nint a;\r'],
  ['Windows-1252', Buffer.from('int a;\r\na = a \xF1 1;\r\nint \xE9t\xE9;\r\n', 'latin1')],
  ['Windows-1252 high bytes', Buffer.from('int a = 5;\r\n\x80\x81\x8D\x9F\xA0', 'latin1')],
  ['UTF-8 with a mark', Buffer.from('\xEF\xBB\xBFint a = 5;\r\n#', 'latin1')],
  ['bad UTF-8 after a mark', Buffer.from('\xEF\xBB\xBFint a\xC3 = 5;\xE2\x82', 'latin1')],
  ['UTF-16 LE', Buffer.from('\uFEFFint a = 5;\r\na = a + b;\r\n\u{1D11E}', 'utf16le')],
  ['UTF-16 BE', Buffer.from('\uFEFFint a\u00F1o = 5;\nb;', 'utf16le').swap16()],
  ['bad UTF-16', Buffer.concat([Buffer.from('\uFEFFa;\uD800b\uDC00', 'utf16le'), Buffer.from([0x41])])],
  ['empty', ''],
  // Every C0 control but CR and LF, which end lines, and the invisible ones
  // the checker escapes beyond them: the same strings through both writers.
  [
    'control characters',
    'int a;\r\na = a + b' +
      Array.from({ length: 32 }, (_, i) => String.fromCharCode(i))
        .filter((c) => c !== '\r' && c !== '\n')
        .join(' + b') +
      ';\r\n',
  ],
  ['invisible controls', Buffer.from('int a;\r\na = b\xC2\x9B + c\xE2\x80\xAE + d\xE2\x80\xA8;', 'latin1')],
  ['markup', 'int a = 5;\r\n<script>alert("x")</script> & "q" \'y\'\r\n'],
  [
    'a long program',
    'int a, b;\r\nfloat f = 1.5;\r\n' +
      Array.from({ length: 40000 }, (_, i) => `a = (a + b${i % 7 ? '' : ' +'}) * ${i};\r\n`).join(''),
  ],
];

test('the engine gives what velmaro-check gives, on every example and each text', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmaro-engine-'));
  const kinds = new Set();
  try {
    for (const name of fs.readdirSync(examples).sort())
      for (const k of expectSame(path.join(examples, name), name)) kinds.add(k);
    texts.forEach(([label, text], i) => {
      const file = path.join(dir, `t${i}.txt`);
      fs.writeFileSync(file, typeof text === 'string' ? Buffer.from(text, 'latin1') : text);
      for (const k of expectSame(file, label)) kinds.add(k);
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  // The table reaches every kind of finding.
  assert.deepEqual([...kinds].sort(), engine.kinds.map((k) => k.kind).sort());
});

// The page explains each kind as --explain does, but for a person in front
// of the page: where the checker speaks of its options and outputs, the page
// has words of its own.
test('each kind explained as --explain explains it, without the checker\'s options', () => {
  for (const k of engine.kinds) {
    const explained = execFileSync(checker, ['--explain', k.kind]).toString('utf8');
    assert.ok(explained.startsWith(`${k.kind} ${k.name}: ${k.title}\n\n`), k.kind);
    assert.doesNotMatch(k.explanation, /velmaro-check|--|JSON|\[\[|\]\]/, k.kind);
    if (!explained.includes('velmaro-check'))
      assert.equal(explained, `${k.kind} ${k.name}: ${k.title}\n\n${k.explanation}\n`);
  }
});

test('a saved text reads back as the text and one CR LF more', () => {
  for (const text of ['int a = 5;\na = a + b;', 'ñandú €', 'Ã©', '日本 int', '\u0081\u009d', '']) {
    const bytes = engine.save(text);
    const back = engine.open(bytes);
    assert.equal(back.text, text.replace(/\r\n|\r|\n/g, '\r\n') + '\r\n', JSON.stringify(text));
  }
  // Windows-1252 where every character has a byte, else UTF-8 with a mark.
  assert.deepEqual([...engine.save('ñ')], [0xf1, 0x0d, 0x0a]);
  assert.deepEqual([...engine.save('日')], [0xef, 0xbb, 0xbf, 0xe6, 0x97, 0xa5, 0x0d, 0x0a]);
});
