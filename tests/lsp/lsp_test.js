// velmaro-lsp through the real binary, with the protocol client that VS Code's
// own is built on. The diagnostics are held against velmaro-check's records
// for the same text.
//
// node lsp_test.js VELMARO_LSP VELMARO_CHECK
'use strict';
const assert = require('node:assert/strict');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { isDeepStrictEqual } = require('node:util');
const { after, test: plainTest } = require('node:test');
const rpc = require('vscode-jsonrpc/node');
const lsp = require('vscode-languageserver-protocol');

const [server, checker] = process.argv.slice(2);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'velmaro-lsp-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));

// A test that fails ends in a minute, and leaves no server behind.
const test = (name, fn) => plainTest(name, { timeout: 60_000 }, fn);
const servers = [];
after(() => servers.forEach((child) => child.kill()));

// A server and a client connected to it, with the diagnostics as they come.
function start() {
  const child = spawn(server, [], { stdio: ['pipe', 'pipe', 'pipe'] });
  servers.push(child);
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(child.stdout),
    new rpc.StreamMessageWriter(child.stdin));
  const published = [];
  let waiters = [];
  connection.onNotification(lsp.PublishDiagnosticsNotification.type, (params) => {
    published.push(params);
    waiters = waiters.filter((w) => !w(params));
  });
  connection.listen();
  // The next diagnostics of `uri` with `version` (any version when omitted).
  const diagnostics = (uri, version) =>
    new Promise((resolve) => {
      const found = published.find((p) => p.uri === uri && (version === undefined || p.version === version));
      if (found) return resolve(found);
      waiters.push((p) => p.uri === uri && (version === undefined || p.version === version) && (resolve(p), true));
    });
  return { child, exited, connection, published, diagnostics };
}

async function initialized(encodings) {
  const s = start();
  const result = await s.connection.sendRequest(lsp.InitializeRequest.type, {
    processId: process.pid, rootUri: null,
    capabilities: encodings ? { general: { positionEncodings: encodings } } : {},
  });
  s.connection.sendNotification(lsp.InitializedNotification.type, {});
  s.encoding = result.capabilities.positionEncoding;
  s.capabilities = result.capabilities;
  return s;
}

async function stop(s) {
  await s.connection.sendRequest(lsp.ShutdownRequest.type);
  s.connection.sendNotification(lsp.ExitNotification.type);
  assert.equal(await s.exited, 0);
  s.connection.dispose();
}

function open(s, uri, text, version = 1) {
  s.connection.sendNotification(lsp.DidOpenTextDocumentNotification.type, {
    textDocument: { uri, languageId: 'velmaro', version, text },
  });
}

function change(s, uri, text, version) {
  s.connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
    textDocument: { uri, version }, contentChanges: [{ text }],
  });
}

// The client's lines: LF, CR LF and a lone CR each end one.
const linesOf = (text) => text.split(/\r\n|\r|\n/);

// A record's 1-based line and code-point column as a position in `encoding`.
function positionOf(lines, line, column, encoding) {
  const chars = [...(lines[line - 1] ?? '')].slice(0, column - 1);
  return { line: line - 1, character: encoding === 'utf-32' ? chars.length : chars.join('').length };
}

// velmaro-check's records for the same text, as diagnostics.
function expectedDiagnostics(text, encoding) {
  const file = path.join(scratch, 'text.txt');
  fs.writeFileSync(file, text);
  let out;
  try {
    out = execFileSync(checker, ['--all-analyses', '--format=json', file], { maxBuffer: 1 << 30 });
  } catch (e) {
    out = e.stdout;  // findings end it with status 1
  }
  const report = JSON.parse(out);
  const lines = linesOf(text);
  const range = (r) => ({
    start: positionOf(lines, r.line, r.column, encoding), end: positionOf(lines, r.end_line, r.end_column, encoding),
  });
  // The findings, then the notes, whose message is their title.
  return report.analyses.flatMap((a) => a.findings).map((f) => ({ range: range(f), code: f.kind, message: f.text }))
    .concat(report.notes.map((n) => ({ range: range(n), code: n.id, message: n.title })));
}

const shape = (d) => ({ range: d.range, code: d.code, message: d.message });

// Texts with every kind of finding, each line end, accents and an astral
// character before a subject.
const documents = [
  ['clean', 'int a = 5;\r\na = a + 2;\r\n'],
  ['declarations', 'int a b;\nfloat 2x;\nchar c = \'xy\';\nString s = "hola mundo";\n'],
  ['statements', 'int a;\r\na = (a + 2);\r\nb = a + ;\r\n'],
  ['line ends mixed', 'int a\rfloat b;\r\nint c c;\nx = a;'],
  ['accents', 'int año = 5;\nañadir = año * 2;\n'],
  ['astral', 'int a; /* 𝄞 */ b c;\n𝄞𝄞 x = 𝄞 + d;\n'],
  ['repeated names', 'int a;\nfloat b, a;\nchar a;\n'],
  ['empty', ''],
  ['notes', 'string s; // nada\r\nint a;\r\na;\r\n'],
];

for (const encodings of [undefined, ['utf-32', 'utf-16']]) {
  const name = encodings ? 'utf-32' : 'utf-16';
  test(`diagnostics are the checker's records in ${name}`, async () => {
    const s = await initialized(encodings);
    assert.equal(s.encoding, name);
    for (const [label, text] of documents) {
      const uri = `file:///tmp/${encodeURIComponent(label)}.txt`;
      open(s, uri, text, 3);
      const got = await s.diagnostics(uri, 3);
      assert.deepEqual(got.diagnostics.map(shape), expectedDiagnostics(text, name), label);
      for (const d of got.diagnostics) {
        assert.equal(d.source, 'velmaro');
        assert.equal(d.severity, d.code.startsWith('VM9') ? lsp.DiagnosticSeverity.Information
          : lsp.DiagnosticSeverity.Error);
      }
      // The same text with the line ends of another system.
      const crlf = text.replace(/\r\n|\r|\n/g, '\r\n');
      change(s, uri, crlf, 4);
      assert.deepEqual((await s.diagnostics(uri, 4)).diagnostics.map(shape), expectedDiagnostics(crlf, name), label);
    }
    await stop(s);
  });
}

test('the first declaration of a repeated name is related to it', async () => {
  const s = await initialized();
  open(s, 'file:///r.txt', 'int a;\nfloat b, a;\n');
  const [d] = (await s.diagnostics('file:///r.txt')).diagnostics;
  assert.equal(d.code, 'VM301');
  assert.deepEqual(d.relatedInformation.map((r) => r.location), [
    { uri: 'file:///r.txt', range: { start: { line: 0, character: 4 }, end: { line: 0, character: 5 } } },
  ]);
  await stop(s);
});

test('a fast typist gets the diagnostics of the last text only', async () => {
  const s = await initialized();
  const uri = 'file:///typing.txt';
  open(s, uri, 'i', 1);
  const typed = 'int a = 5;';
  for (let k = 2; k <= typed.length; ++k) change(s, uri, typed.slice(0, k), k);
  const last = await s.diagnostics(uri, typed.length);
  assert.deepEqual(last.diagnostics, []);
  assert.deepEqual(s.published.filter((p) => p.uri === uri).map((p) => p.version), [typed.length]);
  await stop(s);
});

// --explain's paragraphs after the kind's line, but for those that speak of
// the checker: an editor's user reads the window's words there.
const paragraphs = (id) => execFileSync(checker, [`--explain=${id}`]).toString().trim().split('\n\n').slice(1)
  .filter((p) => !p.includes('velmaro-check'));
const unescaped = (markdown) => markdown.replace(/\\(.)/g, '$1');
function assertExplains(markdown, id) {
  const text = unescaped(markdown);
  for (const p of paragraphs(id)) assert.ok(text.includes(p), `${id}: ${p}`);
  assert.doesNotMatch(text, /velmaro-check|\[\[|\]\]/);
}

test('hovers show the explanation of the finding under the cursor', async () => {
  const s = await initialized();
  const uri = 'file:///hover.txt';
  open(s, uri, 'int 𝄞a = 5;\nx = 1;\n');
  await s.diagnostics(uri);
  const hover = (line, character) =>
    s.connection.sendRequest(lsp.HoverRequest.type, { textDocument: { uri }, position: { line, character } });
  const onForeign = await hover(0, 5);
  assert.equal(onForeign.contents.kind, 'markdown');
  assertExplains(onForeign.contents.value, 'VM101');
  assert.ok(unescaped(onForeign.contents.value).startsWith('**VM101 · Carácter fuera del alfabeto**'));
  assert.deepEqual(onForeign.range, { start: { line: 0, character: 4 }, end: { line: 0, character: 6 } });
  assertExplains((await hover(1, 0)).contents.value, 'VM404');
  // A repeated name: its explanation has words of the checker's and the window's.
  open(s, 'file:///repeated.txt', 'int a;\nint a;\n');
  await s.diagnostics('file:///repeated.txt');
  assertExplains((await s.connection.sendRequest(lsp.HoverRequest.type,
    { textDocument: { uri: 'file:///repeated.txt' }, position: { line: 1, character: 4 } })).contents.value, 'VM301');
  assert.equal(await hover(0, 0), null);
  // A note: its own explanation.
  open(s, 'file:///note.txt', 'string s;\n');
  await s.diagnostics('file:///note.txt');
  const onNote = await s.connection.sendRequest(lsp.HoverRequest.type,
    { textDocument: { uri: 'file:///note.txt' }, position: { line: 0, character: 2 } });
  assertExplains(onNote.contents.value, 'VM902');
  assert.ok(unescaped(onNote.contents.value).startsWith('**VM902 · Tipo escrito con otras mayúsculas**'));
  await stop(s);
});

// The text with `edits` applied, positions in UTF-16 code units.
function applied(text, edits) {
  const lines = text.split(/(?<=\r\n|\r(?!\n)|\n)/);
  const offset = ({ line, character }) => lines.slice(0, line).join('').length + character;
  return edits
    .map((e) => [offset(e.range.start), offset(e.range.end), e.newText])
    .sort((a, b) => b[0] - a[0])
    .reduce((t, [from, to, newText]) => t.slice(0, from) + newText + t.slice(to), text);
}

test('the certain fixes applied leave a clean text', async () => {
  const cases = [
    ['a foreign character', 'int a = 5;\r\na = a + 2ñ;\r\n', 'int a = 5;\r\na = a + 2;\r\n'],
    ['a ; missing before a declaration', 'int a = 5\nint b;\nb = a;\n', 'int a = 5;\nint b;\nb = a;\n'],
    ['a ; missing before a statement', 'int a, 𝄞b\rb = 1;', null],
    ['a ; missing at the end', 'int a\n  ', 'int a;\n  '],
    ['both', 'float x = 2.5\n\nx = x * 2;#\n', 'float x = 2.5;\n\nx = x * 2;\n'],
  ];
  const s = await initialized();
  for (const [label, text, fixed] of cases) {
    const uri = `file:///${encodeURIComponent(label)}.txt`;
    open(s, uri, text);
    const before = await s.diagnostics(uri, 1);
    const actions = await s.connection.sendRequest(lsp.CodeActionRequest.type, {
      textDocument: { uri },
      range: { start: { line: 0, character: 0 }, end: { line: linesOf(text).length, character: 0 } },
      context: { diagnostics: before.diagnostics },
    });
    const edits = actions.flatMap((a) => a.edit.changes[uri]);
    if (fixed === null) {
      // The ; would go after 𝄞b, which is no name: not a certain fix.
      assert.deepEqual(actions.filter((a) => a.title.startsWith('Añadir')), [], label);
      continue;
    }
    for (const a of actions) {
      assert.equal(a.kind, lsp.CodeActionKind.QuickFix, label);
      assert.ok(before.diagnostics.some((d) => isDeepStrictEqual(d, a.diagnostics[0])), label);
    }
    assert.equal(applied(text, edits), fixed, label);
    change(s, uri, fixed, 2);
    assert.deepEqual((await s.diagnostics(uri, 2)).diagnostics, [], label);
  }
  await stop(s);
});

test('the outline lists the declared names with their types', async () => {
  const s = await initialized();
  const uri = 'file:///names.txt';
  open(s, uri, 'int a, b;\nString 𝄞s;\nchar c;\ndouble d = 1.5;\n');
  const symbols = await s.connection.sendRequest(lsp.DocumentSymbolRequest.type, { textDocument: { uri } });
  assert.deepEqual(symbols.map((x) => [x.name, x.detail, x.range.start.line, x.range.start.character]),
    [['a', 'int', 0, 4], ['b', 'int', 0, 7], ['c', 'char', 2, 5], ['d', 'double', 3, 7]]);
  await stop(s);
});

test('more than 10 000 diagnostics are cut, with one that says how many are left out', async () => {
  const s = await initialized();
  const uri = 'file:///many.txt';
  const text = 'ñ ñ\n'.repeat(6000);
  open(s, uri, text);
  const { diagnostics } = await s.diagnostics(uri);
  const all = expectedDiagnostics(text, 'utf-16');
  assert.equal(diagnostics.length, 10001);
  assert.deepEqual(diagnostics.slice(0, 10000).map(shape), all.slice(0, 10000));
  const note = diagnostics[10000];
  assert.equal(note.severity, lsp.DiagnosticSeverity.Information);
  assert.match(note.message, new RegExp(`\\b${all.length - 10000}\\b`));
  await stop(s);
});

test('a request on a text still being analysed can be cancelled', async () => {
  const s = await initialized();
  const uri = 'file:///big.txt';
  open(s, uri, 'int a;\n' + 'a = a + 1;\n'.repeat(200000));
  const source = new rpc.CancellationTokenSource();
  const hover = s.connection.sendRequest(lsp.HoverRequest.type,
    { textDocument: { uri }, position: { line: 0, character: 0 } }, source.token);
  source.cancel();
  await assert.rejects(hover, (e) => e.code === lsp.LSPErrorCodes.RequestCancelled);
  await stop(s);
});

test('unknown requests are answered, unknown notifications ignored', async () => {
  const s = await initialized();
  s.connection.sendNotification('velmaro/nothing', {});
  await assert.rejects(s.connection.sendRequest('velmaro/nothing', {}),
    (e) => e.code === rpc.ErrorCodes.MethodNotFound);
  await stop(s);
});

// The server on raw bytes: each frame written, each answer's body read back.
async function raw(bytes) {
  const child = spawn(server, [], { stdio: ['pipe', 'pipe', 'ignore'] });
  servers.push(child);
  let out = Buffer.alloc(0);
  child.stdout.on('data', (d) => { out = Buffer.concat([out, d]); });
  const code = await new Promise((resolve) => {
    child.on('exit', resolve);
    child.stdin.end(bytes);
  });
  const answers = [];
  for (let at = 0; at < out.length;) {
    const end = out.indexOf('\r\n\r\n', at);
    const length = Number(/Content-Length: (\d+)/.exec(out.subarray(at, end).toString())[1]);
    answers.push(JSON.parse(out.subarray(end + 4, end + 4 + length).toString()));
    at = end + 4 + length;
  }
  return { code, answers };
}

const frame = (body) => `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
const message = (m) => frame(JSON.stringify({ jsonrpc: '2.0', ...m }));
const initialize = message({ id: 1, method: 'initialize', params: { capabilities: {} } });
const shutdown = message({ id: 2, method: 'shutdown' }) + message({ method: 'exit' });

test('bad frames and bad JSON are answered or dropped, and the server goes on', async () => {
  const cases = [
    ['bad JSON', frame('{"jsonrpc": "2.0", "id": 7,'), -32700],
    ['not an object', frame('[1, 2]'), -32600],
    ['no length', 'Content-Type: x\r\n\r\n', -32700],
    ['a length that is no number', 'Content-Length: twelve\r\n\r\n', -32700],
    ['a header block that never ends', 'x'.repeat(20000), -32700],
    ['no method', message({ id: 5 }), -32600],
    ['before initialize', message({ id: 9, method: 'textDocument/hover', params: {} }), -32002],
  ];
  for (const [label, bad, error] of cases) {
    const before = label === 'before initialize';
    const { code, answers } = await raw(before ? bad + initialize + shutdown : initialize + bad + shutdown);
    assert.equal(code, 0, label);
    assert.deepEqual(answers.filter((a) => a.error).map((a) => a.error.code), [error], label);
    assert.deepEqual(answers.filter((a) => !a.error).map((a) => a.id), [1, 2], label);
  }
});

test('the exit status says whether a shutdown came first', async () => {
  const cases = [
    ['shutdown, then exit', initialize + shutdown, 0],
    ['exit alone', initialize + message({ method: 'exit' }), 1],
    ['the input ends', initialize, 1],
    ['the input ends inside a body', initialize + 'Content-Length: 100\r\n\r\n{"jsonrpc"', 1],
  ];
  for (const [label, bytes, status] of cases) assert.equal((await raw(bytes)).code, status, label);
});

test('a client that stops reading gets status 2', async () => {
  const child = spawn(server, [], { stdio: ['pipe', 'pipe', 'pipe'] });
  servers.push(child);
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  child.stdout.destroy();
  const code = await new Promise((resolve) => {
    child.on('exit', resolve);
    child.stdin.end(initialize + shutdown);
  });
  assert.equal(code, 2);
  assert.match(stderr, /velmaro-lsp: .*(Broken pipe|Tubería rota)/);
});
