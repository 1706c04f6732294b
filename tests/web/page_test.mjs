// The page in Debian's Chromium, driven by puppeteer-core: a lesson with both
// analyses and the answers to their boxes, the command states after each step,
// findings as links to their places, files opened (Windows-1252, UTF-8 with a
// mark, dropped on the page) and saved, the information and members
// sections, the keyboard alone, and a program full of markup. The console
// must stay free of errors and of Content-Security-Policy violations, and
// nothing may be fetched but the page's own files.
// Environment: VELMARO_WEB (the built page), VELMARO_CHECK (for --explain).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';

// puppeteer-core is one of the page's npm packages (web/package-lock.json).
const webSources = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../web');
const { default: puppeteer } = await import(
  pathToFileURL(createRequire(path.join(webSources, 'package.json')).resolve('puppeteer-core'))
);

const root = process.env.VELMARO_WEB;
const checker = process.env.VELMARO_CHECK;
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css' };

let server, origin, browser, scratch;
const requested = [];

function chromium() {
  for (const dir of (process.env.PATH || '').split(path.delimiter))
    for (const name of ['chromium', 'chromium-browser'])
      if (fs.existsSync(path.join(dir, name))) return path.join(dir, name);
  throw new Error('no chromium on PATH');
}

before(async () => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'velmaro-page-'));
  server = http.createServer((req, res) => {
    requested.push(req.url);
    const file = path.join(root, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  const args = [
    '--headless',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${fs.mkdtempSync(path.join(scratch, 'profile-'))}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: chromium(), headless: true, args, pipe: true });
});

after(async () => {
  await browser?.close();
  server?.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

// A fresh page, loaded and ready, whose console and policy are watched.
async function openPage() {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warn') problems.push(`${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('dialog', (d) => {
    problems.push(`a dialog of the browser: ${d.message()}`);
    d.dismiss();
  });
  page.on('request', (r) => {
    if (!r.url().startsWith(origin) && !r.url().startsWith('blob:') && !r.url().startsWith('data:'))
      problems.push(`request to ${r.url()}`);
  });
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation', (e) =>
      console.error(`CSP violation: ${e.violatedDirective} ${e.blockedURI}`),
    );
  });
  await page.goto(`${origin}/index.html`);
  await page.waitForSelector('body[data-ready="true"]');
  page.problems = problems;
  return page;
}

function expectQuiet(page) {
  assert.deepEqual(page.problems, []);
}

// The command states as the page shows them.
const states = (page) =>
  page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      editorShown: !$('editor-area').hidden,
      editorEnabled:
        $('txtarchivo').shadowRoot.querySelector('.cm-content').getAttribute('aria-disabled') !==
        'true',
      paneShown: !$('pane-area').hidden,
      lexical: !$('mnulexico').disabled,
      syntactic: !$('mnusin').disabled,
      save: !$('mnuguardar').disabled,
      modify: !$('mnumod').hidden,
    };
  });

const kStart = {
  editorShown: false,
  editorEnabled: true,
  paneShown: false,
  lexical: false,
  syntactic: false,
  save: false,
  modify: false,
};

const paneLines = (page) =>
  page.$$eval('#txterror .line', (lines) => lines.map((l) => l.textContent));
const editorText = (page) =>
  page.$$eval('pierce/.cm-line', (lines) => lines.map((l) => l.textContent).join('\n'));
const caret = (page) => page.$eval('#caret', (c) => c.textContent);
// The focused element: its id, or its class inside the editor's shadow root.
const focused = (page) =>
  page.evaluate(() => {
    const a = document.activeElement;
    return a?.shadowRoot ? a.shadowRoot.activeElement?.className : a?.id;
  });
const editorSelection = (page) =>
  page.evaluate(() => document.getElementById('txtarchivo').shadowRoot.getSelection().toString());

// Waits for the box, checks it and answers with the button of that caption.
async function answerBox(page, title, text, buttons, press) {
  await page.waitForSelector('#box[open]');
  const seen = await page.evaluate(() => ({
    title: document.getElementById('box-title').textContent,
    text: document.getElementById('box-text').textContent,
    buttons: [...document.querySelectorAll('#box-buttons button')].map((b) => b.textContent),
    modal: document.getElementById('box').matches(':modal'),
    icon: !document.getElementById('box-icon').hidden,
  }));
  assert.deepEqual(seen, { title, text, buttons, modal: true, icon: title === 'Error' });
  if (press) {
    const shown = await page.$eval('#box', (b) => b.dataset.shown);
    const [button] = await page.$$(`xpath/.//dialog[@id="box"]//button[text()="${press}"]`);
    await button.click();
    await waitForAnswer(page, shown);
  }
}

// Until the box is closed, or another has taken its place.
const waitForAnswer = (page, shown) =>
  page.waitForFunction(
    (n) => {
      const b = document.getElementById('box');
      return !b.open || b.dataset.shown !== n;
    },
    {},
    shown,
  );

async function click(page, id) {
  await page.click(`#${id}`);
}

async function typeInEditor(page, text) {
  await page.click('pierce/.cm-content');
  await page.keyboard.type(text);
}

test('a lesson: Nuevo, typing, both analyses, Yes and No, Modificar, a finding link', async () => {
  const page = await openPage();
  assert.deepEqual(await states(page), kStart);

  await click(page, 'mnunuevo');
  const afterNew = { ...kStart, editorShown: true, lexical: true, save: true };
  assert.deepEqual(await states(page), afterNew);
  assert.equal(
    await page.$eval('pierce/.cm-content', (e) => e.getAttribute('aria-label')),
    'Editor',
  );

  await typeInEditor(page, 'int a = 5;\na = a + b;');
  assert.equal(await caret(page), 'Línea 2, Columna 11');
  await click(page, 'mnulexico');
  assert.deepEqual(await paneLines(page), ['Análisis de Léxico Correcto']);
  assert.deepEqual(await states(page), {
    ...afterNew,
    editorEnabled: false,
    paneShown: true,
    syntactic: true,
    modify: true,
  });

  // No: the editor stays disabled.
  await click(page, 'mnusin');
  await answerBox(page, 'Error', 'Existen expresiones invalidas', ['Aceptar'], 'Aceptar');
  await answerBox(page, 'Correccion', '¿Desea Corregirlos?', ['Sí', 'No'], 'No');
  assert.deepEqual(await paneLines(page), ['Asignación: Variable no declarada :b']);
  const afterSyntactic = { ...afterNew, editorEnabled: false, paneShown: true, syntactic: true, modify: true };
  assert.deepEqual(await states(page), afterSyntactic);

  // The link selects the subject: line 2, columns 9 to 10.
  await page.click('#txterror a.finding');
  assert.equal(await caret(page), 'Línea 2, Columna 10');
  assert.deepEqual(
    await page.$$eval('pierce/.cm-finding', (marks) => marks.map((m) => m.textContent)),
    ['b'],
  );
  // Its explanation is the one that --explain gives.
  await page.hover('#txterror a.finding');
  const explanation = execFileSync(checker, ['--explain', 'VM403']).toString('utf8');
  const tip = await page.$eval('#explanation', (t) => (t.hidden ? '' : t.textContent));
  assert.ok(tip.includes(explanation.split('\n\n').slice(1).join('\n\n').trim()), tip);

  await click(page, 'mnumod');
  assert.deepEqual(await states(page), { ...afterSyntactic, editorEnabled: true });
  assert.match(await focused(page), /cm-content/);

  // Yes: the editor comes back with the focus, and the link selects in it.
  await click(page, 'mnusin');
  await answerBox(page, 'Error', 'Existen expresiones invalidas', ['Aceptar'], 'Aceptar');
  await answerBox(page, 'Correccion', '¿Desea Corregirlos?', ['Sí', 'No'], 'Sí');
  assert.deepEqual(await states(page), { ...afterSyntactic, editorEnabled: true });
  await page.click('#txterror a.finding');
  assert.equal(await editorSelection(page), 'b');

  // A later lexical check with a foreign character keeps the syntactic command.
  await page.keyboard.press('End');
  await page.keyboard.type(' #');
  await click(page, 'mnulexico');
  await answerBox(page, 'Error', 'Existen caracteres invalidos en las expresiones', ['Aceptar'], 'Aceptar');
  await answerBox(page, 'Correccion', '¿Desea depurarlos?', ['Sí', 'No'], 'No');
  assert.deepEqual(await paneLines(page), [' error 1: #..........Linea 2']);
  assert.deepEqual(await states(page), afterSyntactic);

  // Nuevo disables it again and empties the pane.
  await click(page, 'mnunuevo');
  assert.deepEqual(await states(page), afterNew);
  assert.equal(await editorText(page), '');
  expectQuiet(page);
  await page.close();
});
