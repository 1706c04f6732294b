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
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { startBrowser } from './browser.mjs';

const checker = process.env.VELMARO_CHECK;
let browser, origin, session, scratch;

before(async () => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'velmaro-page-'));
  session = await startBrowser(process.env.VELMARO_WEB);
  ({ browser, origin } = session);
});

after(async () => {
  await session?.close();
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
  // The browser's own dialogs: only the question before leaving, and only
  // where a test waits for it (page.leaving, which it answers).
  page.on('dialog', (d) => {
    if (d.type() === 'beforeunload' && page.leaving) {
      page.leaving(d);
      return;
    }
    problems.push(`a dialog of the browser: ${d.type()} ${d.message()}`);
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
    const [button] = await page.$$(`xpath/.//dialog[@id="box"]//button[.="${press}"]`);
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

// Clicks a command's button; an analysis then runs until it ends or shows a
// box.
async function click(page, id) {
  await page.click(`#${id}`);
  if (id === 'mnulexico' || id === 'mnusin') await analysed(page);
}

const analysed = (page) =>
  page.waitForFunction(() => !document.body.dataset.busy || document.getElementById('box').open);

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

  // Every control by its accessible name, as a screen reader finds it.
  for (const name of ['Nuevo', 'Abrir', 'Guardar como...', 'Análisis Léxico', 'Informacion', 'Integrantes'])
    assert.ok(await page.$(`aria/${name}[role="button"]`), name);
  assert.ok(await page.$('aria/Editor[role="textbox"]'));
  // The captions as the window shows them: no "&", its letter underlined,
  // and that letter as the access key where no button before has it.
  const captions = await page.$$eval('[data-caption]', (buttons) =>
    buttons.map((b) => [b.id, b.textContent, b.querySelector('u')?.textContent ?? '', b.accessKey]),
  );
  assert.deepEqual(captions, [
    ['mnunuevo', 'Nuevo', '', ''],
    ['mnuabrir', 'Abrir', '', ''],
    ['mnuguardar', 'Guardar como...', '', ''],
    ['mnulexico', 'Análisis Léxico', 'n', 'n'],
    ['mnusin', 'Análisis Sintáctico', 'S', 's'],
    ['mnumod', 'Modificar', 'o', 'o'],
    ['mnuinfo', 'Informacion', 'n', ''],
    ['mnuayuda', 'Integrantes', 'I', 'i'],
    ['form2-back', 'Atras', 'A', 'a'],
    ['form3-exit', 'SALIR', '', ''],
  ]);
  assert.deepEqual(
    await page.$$eval('.menu', (menus) =>
      menus.map((m) => [m.getAttribute('aria-label'), m.querySelector('.menu-title').textContent]),
    ),
    [
      ['Archivo', 'Archivo'],
      ['Compilar', 'Compilar'],
      ['Acerca de...', 'Acerca de...'],
    ],
  );

  await typeInEditor(page, 'int a = 5;\na = a + b;');
  assert.equal(await caret(page), 'Línea 2, Columna 11');
  await click(page, 'mnulexico');
  assert.deepEqual(await paneLines(page), ['Análisis de Léxico Correcto']);
  assert.ok(await page.$('aria/Resultados[role="region"]'));
  for (const name of ['Análisis Sintáctico', 'Modificar'])
    assert.ok(await page.$(`aria/${name}[role="button"]`), name);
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
  // Its explanation is the one that --explain gives, its paragraphs
  // flowing, and it stays once the line is chosen and the pointer gone.
  await page.hover('#txterror a.finding');
  const explanation = execFileSync(checker, ['--explain', 'VM403']).toString('utf8');
  const flowing = explanation.trim().split('\n\n').map((p) => p.replaceAll('\n', ' '));
  const tip = () => page.$$eval('#explanation:not([hidden]) p', (ps) => ps.map((p) => p.textContent));
  assert.deepEqual(await tip(), ['VM403 Operando no declarado', ...flowing.slice(1)]);
  await page.mouse.move(1, 1);
  assert.deepEqual((await tip()).length, flowing.length);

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

// Writes a file for the page to open.
function fixture(name, bytes) {
  const file = path.join(scratch, name);
  fs.writeFileSync(file, bytes);
  return file;
}

const opened = (page) => page.$eval('body', (b) => b.dataset.opened || '0');
const waitForOpen = (page, before) =>
  page.waitForFunction((n) => (document.body.dataset.opened || '0') !== n, {}, before);

async function openWithDialog(page, file) {
  const before = await opened(page);
  const [chooser] = await Promise.all([page.waitForFileChooser(), click(page, 'mnuabrir')]);
  await chooser.accept([file]);
  await waitForOpen(page, before);
  assert.equal(await page.$eval('#Label1', (l) => l.textContent), path.basename(file));
}

test('Abrir: Windows-1252, UTF-8 with a mark, a dropped file; Guardar como... downloads the bytes', async () => {
  const page = await openPage();
  // Before "Nuevo": the text comes in, the commands stay as they were.
  await openWithDialog(page, fixture('latin.txt', Buffer.from('int a\xF1o = 5;\ra = a\xF1o;\n', 'latin1')));
  assert.equal(await editorText(page), 'int año = 5;\na = año;\n');
  assert.deepEqual(await states(page), { ...kStart, editorShown: true });

  await click(page, 'mnunuevo');
  await typeInEditor(page, 'int b;');
  await openWithDialog(page, fixture('marca.txt', Buffer.from('\uFEFFString s = "日本";\r\n', 'utf8')));
  assert.equal(await editorText(page), 'String s = "日本";\n');
  // As in the window, no undo brings the text of before the file back.
  await page.click('pierce/.cm-content');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyZ');
  await page.keyboard.up('Control');
  assert.equal(await editorText(page), 'String s = "日本";\n');
  await click(page, 'mnulexico');
  // The foreign characters quoted by the pane, and their places.
  assert.deepEqual(await paneLines(page), [' error 1: 日..........Linea 1', ' error 2: 本..........Linea 1']);
  await answerBox(page, 'Error', 'Existen caracteres invalidos en las expresiones', ['Aceptar'], 'Aceptar');
  await answerBox(page, 'Correccion', '¿Desea depurarlos?', ['Sí', 'No'], 'No');
  const links = await page.$$('#txterror a.finding');
  await links[1].click();
  assert.equal(await caret(page), 'Línea 1, Columna 15');

  // A file dropped on the page opens as with "Abrir", into the disabled editor.
  const beforeDrop = await opened(page);
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array([0x69, 0x6e, 0x74, 0x20, 0xe9, 0x3b])], 'suelto.txt'));
    document.getElementById('txterror').dispatchEvent(
      new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }),
    );
  });
  await waitForOpen(page, beforeDrop);
  assert.equal(await page.$eval('#Label1', (l) => l.textContent), 'suelto.txt');
  assert.equal(await editorText(page), 'int é;');
  assert.equal((await states(page)).editorEnabled, false);

  // Saving: the name asked for, the caption set, the bytes in Windows-1252
  // with one CR LF after the text.
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await click(page, 'mnuguardar');
  await page.waitForSelector('#save-box[open]');
  assert.equal(await page.$eval('#save-name', (i) => i.value), 'suelto.txt');
  await page.$eval('#save-name', (i) => (i.value = ''));
  await page.type('#save-name', 'salida.txt');
  await page.keyboard.press('Enter');
  const saved = path.join(downloads, 'salida.txt');
  for (let i = 0; i < 100 && !fs.existsSync(saved); ++i) await new Promise((r) => setTimeout(r, 50));
  assert.deepEqual([...fs.readFileSync(saved)], [0x69, 0x6e, 0x74, 0x20, 0xe9, 0x3b, 0x0d, 0x0a]);
  assert.equal(await page.$eval('#Label1', (l) => l.textContent), 'salida.txt');
  // Read back, it is the text and one line end more.
  await openWithDialog(page, saved);
  assert.equal(await editorText(page), 'int é;\n');

  // Cancelling the save changes nothing.
  await click(page, 'mnuguardar');
  await page.waitForSelector('#save-box[open]');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#save-box:not([open])');
  assert.equal(await page.$eval('#Label1', (l) => l.textContent), 'salida.txt');

  // After "Nuevo" no name is proposed, so that Enter cannot overwrite the
  // file of before.
  await click(page, 'mnunuevo');
  await click(page, 'mnuguardar');
  await page.waitForSelector('#save-box[open]');
  assert.equal(await page.$eval('#save-name', (i) => i.value), '');
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#save-box', (b) => b.open), true);
  await page.keyboard.press('Escape');
  await page.waitForSelector('#save-box:not([open])');
  expectQuiet(page);
  await page.close();
});

test('a file longer than a part of the editor comes in whole, as it was, and saves back', async () => {
  const page = await openPage();
  // Parts of the editor's text are 2^19 characters: line ends, a character
  // past the BMP and a line longer than a part across their ends.
  const part = 1 << 19;
  const text =
    'int a;\r\n'.repeat(part / 8 - 1) + 'x'.repeat(5) + '\r\n' +
    '😀'.repeat(part) + '\r\n' +
    'y'.repeat(part - 1) + '\r\n' + 'z;';
  const file = fixture('largo-utf8.txt', Buffer.from(`\uFEFF${text}`, 'utf8'));
  await click(page, 'mnunuevo');
  await openWithDialog(page, file);
  assert.equal(await page.$eval('#caret', (c) => c.textContent), 'Línea 1, Columna 1');
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await click(page, 'mnuguardar');
  await page.waitForSelector('#save-box[open]');
  await page.keyboard.press('Enter');
  const saved = path.join(downloads, 'largo-utf8.txt');
  for (let i = 0; i < 200 && !fs.existsSync(saved); ++i) await new Promise((r) => setTimeout(r, 50));
  await new Promise((r) => setTimeout(r, 200));
  assert.ok(fs.readFileSync(saved).equals(Buffer.from(`\uFEFF${text}\r\n`, 'utf8')));
  expectQuiet(page);
  await page.close();
});

test('Informacion and Integrantes: the sections, and a fresh window after SALIR', async () => {
  const page = await openPage();
  await click(page, 'mnunuevo');
  await typeInEditor(page, 'int a;');
  await click(page, 'mnuinfo');
  const info = await page.$eval('#form2', (f) => (f.hidden ? '' : f.textContent));
  // The paragraph carries the version that the checker gives.
  const version = execFileSync(checker, ['--version']).toString().split('\n')[0].split(' ').pop();
  const parts = ['Informacion', `VELMARO (versión ${version}) es un`, 'para la asignatura de:', 'Catedratico:'];
  for (const text of parts) assert.ok(info.includes(text), text);
  assert.equal(await focused(page), 'form2-back');
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#form2', (f) => f.hidden), true);

  await click(page, 'mnuayuda');
  assert.equal(await page.$eval('#form1', (f) => f.hidden), true);
  assert.deepEqual(
    await page.$$eval('#form3 li', (names) => names.length),
    5,
  );
  assert.ok((await page.$eval('#form3 legend', (l) => l.textContent)) === 'INTEGRANTES DEL EQUIPO');
  // The text was never saved: SALIR asks first, as the window does.
  // Cancelar, and Sí with the save cancelled, keep the window as it was; No
  // lets the text go.
  const question = '¿Desea guardar los cambios?';
  const buttons = ['Sí', 'No', 'Cancelar'];
  await click(page, 'form3-exit');
  await answerBox(page, 'VELMARO', question, buttons, 'Cancelar');
  assert.equal(await page.$eval('#form1', (f) => f.hidden), false);
  assert.equal(await editorText(page), 'int a;');
  await click(page, 'mnuayuda');
  await click(page, 'form3-exit');
  await answerBox(page, 'VELMARO', question, buttons, null);
  // Enter answers Sí: the save box, whose Escape cancels the save.
  await page.keyboard.press('Enter');
  await page.waitForSelector('#save-box[open]');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#save-box:not([open])');
  assert.equal(await page.$eval('#form1', (f) => f.hidden), false);
  assert.equal(await editorText(page), 'int a;');
  await click(page, 'mnuayuda');
  await click(page, 'form3-exit');
  await answerBox(page, 'VELMARO', question, buttons, 'No');
  assert.equal(await page.$eval('#form1', (f) => f.hidden), false);
  assert.deepEqual(await states(page), kStart);
  assert.equal(await editorText(page), '');
  assert.equal(await page.$eval('#Label1', (l) => l.textContent), 'INTRODUZCA  CADENAS A ANALIZAR');
  expectQuiet(page);
  await page.close();
});

// Presses Tab until `id` has the focus.
async function tabTo(page, id) {
  for (let i = 0; i < 20; ++i) {
    const now = await focused(page);
    if (now === id || (id === 'editor' && /cm-content/.test(now))) return;
    await page.keyboard.press('Tab');
  }
  assert.fail(`Tab never reached ${id}`);
}

test('the keyboard alone: commands, the editor, boxes that keep the focus, a finding link', async () => {
  const page = await openPage();
  await tabTo(page, 'mnunuevo');
  await page.keyboard.press('Enter');
  await tabTo(page, 'editor');
  await page.keyboard.type('int a = 5;\na = a + b;');
  await tabTo(page, 'mnulexico');
  await page.keyboard.press('Enter');
  await analysed(page);
  assert.deepEqual(await paneLines(page), ['Análisis de Léxico Correcto']);
  await tabTo(page, 'mnusin');
  await page.keyboard.press('Enter');
  await answerBox(page, 'Error', 'Existen expresiones invalidas', ['Aceptar'], null);
  let shown = await page.$eval('#box', (b) => b.dataset.shown);
  await page.keyboard.press('Enter');
  await waitForAnswer(page, shown);
  await answerBox(page, 'Correccion', '¿Desea Corregirlos?', ['Sí', 'No'], null);
  // The focus stays in the box, whatever Tab does.
  for (let i = 0; i < 4; ++i) {
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.getElementById('box').contains(document.activeElement)), true);
  }
  // Escape answers No.
  shown = await page.$eval('#box', (b) => b.dataset.shown);
  await page.keyboard.press('Escape');
  await waitForAnswer(page, shown);
  assert.equal((await states(page)).editorEnabled, false);
  // The letter of "Sí", as in the window's box, answers Yes.
  await tabTo(page, 'mnusin');
  await page.keyboard.press('Enter');
  await answerBox(page, 'Error', 'Existen expresiones invalidas', ['Aceptar'], null);
  shown = await page.$eval('#box', (b) => b.dataset.shown);
  await page.keyboard.press('Enter');
  await waitForAnswer(page, shown);
  await answerBox(page, 'Correccion', '¿Desea Corregirlos?', ['Sí', 'No'], null);
  shown = await page.$eval('#box', (b) => b.dataset.shown);
  await page.keyboard.press('s');
  await waitForAnswer(page, shown);
  assert.equal((await states(page)).editorEnabled, true);
  assert.match(await focused(page), /cm-content/);
  // The pane's link, reached with Tab, selects the finding's subject.
  await page.focus('#txterror');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Asignación: Variable no declarada :b');
  assert.equal(await page.$eval('#explanation', (t) => t.hidden), false);
  await page.keyboard.press('Enter');
  assert.equal(await caret(page), 'Línea 2, Columna 10');
  // Modificar, then the caret in the editor.
  await tabTo(page, 'mnumod');
  await page.keyboard.press('Enter');
  assert.match(await focused(page), /cm-content/);
  expectQuiet(page);
  await page.close();
});

// The contrast ratio of two colours as getComputedStyle gives them.
function contrast(a, b) {
  const luminance = (color) => {
    const [r, g, b] = color.match(/[\d.]+/g).slice(0, 3).map((c) => {
      const v = Number(c) / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

const outcome = (page) => page.$eval('#outcome', (o) => [o.getAttribute('role'), o.textContent]);
// Whether the element is wholly inside the window.
const inView = (page, selector) =>
  page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth;
  });

test('each outcome said; the selection seen in the held editor; the explanation where the student looks', async () => {
  const page = await openPage();
  await click(page, 'mnunuevo');
  await typeInEditor(page, 'int a = 5;\na = a + 1;');
  const cases = [
    ['mnulexico', 'Análisis léxico: sin hallazgos', ['Análisis de Léxico Correcto']],
    // The pane stays empty, as the window's; the line under the editor says it.
    ['mnusin', 'Análisis sintáctico: sin hallazgos', []],
  ];
  for (const [command, said, pane] of cases) {
    await click(page, command);
    assert.deepEqual(await outcome(page), ['status', said], command);
    assert.deepEqual(await paneLines(page), pane, command);
  }
  assert.equal(await page.$eval('#outcome', (o) => o.closest('#editor-area') !== null && o.offsetHeight > 0), true);
  await click(page, 'mnumod');
  await page.keyboard.press('End');
  await page.keyboard.type(' a = b + c;');
  await click(page, 'mnusin');
  assert.deepEqual(await outcome(page), ['status', ''], 'said only at the end');
  await answerBox(page, 'Error', 'Existen expresiones invalidas', ['Aceptar'], 'Aceptar');
  await answerBox(page, 'Correccion', '¿Desea Corregirlos?', ['Sí', 'No'], 'No');
  const found = (await paneLines(page)).length;
  assert.ok(found > 1);
  assert.deepEqual(await outcome(page), ['status', `Análisis sintáctico: ${found} hallazgos`]);

  // The held editor shows the chosen subject, marked by the update that
  // selects it, with one click.
  await page.waitForFunction(() => !document.body.dataset.busy);
  await page.click('#txterror a.finding');
  const selection = await page.$eval('pierce/.cm-chosen', (s) => {
    const style = getComputedStyle(s);
    const editor = s.closest('.cm-editor');
    const content = editor.querySelector('.cm-content');
    return {
      subject: s.textContent,
      outline: style.outlineColor,
      fill: style.backgroundColor,
      around: getComputedStyle(editor).backgroundColor,
      text: getComputedStyle(content).color,
      // Nothing painted over the mark.
      above: [content, s.closest('.cm-line')].map((e) => getComputedStyle(e).backgroundColor),
    };
  });
  assert.equal(selection.subject, 'b', JSON.stringify(selection));
  assert.deepEqual(selection.above, ['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)']);
  assert.ok(contrast(selection.outline, selection.around) >= 3, JSON.stringify(selection));
  assert.ok(contrast(selection.text, selection.fill) >= 4.5, JSON.stringify(selection));

  // Wide: beside the pane, in view, kept when the pointer goes.
  const tipBox = () => page.$eval('#explanation', (t) => (t.hidden ? null : t.getBoundingClientRect().toJSON()));
  const paneBox = () => page.$eval('#txterror', (p) => p.getBoundingClientRect().toJSON());
  await page.mouse.move(1, 1);
  const [beside, pane] = [await tipBox(), await paneBox()];
  assert.ok(beside && beside.left >= pane.right && beside.top < pane.bottom, JSON.stringify({ beside, pane }));
  assert.equal(await inView(page, '#explanation'), true);

  // Narrow: under the chosen line, the next lines after it, kept once the
  // focus goes elsewhere.
  await page.setViewport({ width: 375, height: 740 });
  const links = await page.$$('#txterror a.finding');
  await links[1].click();
  const placed = await page.$$eval('#txterror .line', (lines) => {
    const tip = document.getElementById('explanation');
    const t = tip.getBoundingClientRect();
    return { inside: tip.parentElement.className, tops: lines.map((l) => l.getBoundingClientRect().top), top: t.top, bottom: t.bottom };
  });
  assert.equal(placed.inside, 'pane-lines');
  const lineHeight = placed.tops[1] - placed.tops[0];
  assert.ok(Math.abs(placed.top - (placed.tops[1] + lineHeight)) < 1, JSON.stringify(placed));
  const shown = () => page.$$eval('#explanation:not([hidden]) p', (ps) => ps.length);
  assert.ok((await shown()) > 1);
  await page.focus('#mnunuevo');
  assert.ok((await shown()) > 1);

  // At 200 % zoom (1280 × 800 seen as 640 × 400), after an analysis the
  // pane is in view.
  await page.setViewport({ width: 640, height: 400 });
  await page.evaluate(() => window.scrollTo(0, 0));
  await click(page, 'mnulexico');
  assert.equal(await inView(page, '#txterror'), true);
  expectQuiet(page);
  await page.close();
});

test('opened from a file:// address, the page says in Spanish how to serve it', async () => {
  const page = await browser.newPage();
  await page.goto(`file://${path.join(process.env.VELMARO_WEB, 'index.html')}`);
  await page.waitForFunction(() => getComputedStyle(document.getElementById('unserved')).visibility === 'visible', {
    timeout: 5000,
  });
  const said = await page.$eval('#unserved', (p) => p.textContent.replace(/\s+/g, ' '));
  for (const words of ['no funciona abierto como archivo', 'python3 -m http.server', 'la página instalada'])
    assert.ok(said.includes(words), said);
  assert.equal(await page.$('body[data-ready]'), null);
  await page.close();

  // Served, the page never shows it.
  const served = await openPage();
  assert.equal(await served.$('#unserved'), null);
  assert.deepEqual(
    await served.evaluate(() => [document.querySelectorAll('h1').length, document.querySelector('h1').textContent]),
    [1, 'VELMARO'],
  );
  expectQuiet(served);
  await served.close();
});

// axe-core (one of the page's npm packages, for its tests), run in the page
// through the debugger, which the page's policy does not govern.
const axeSource = fs.readFileSync(
  createRequire(path.join(path.dirname(new URL(import.meta.url).pathname), '../../web/package.json')).resolve('axe-core/axe.min.js'),
  'utf8',
);

// The violations of WCAG 2.2 AA that axe-core finds on the page as it
// stands, and of its rules for one h1 and one main, as short lines.
async function violations(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axeSource);
  const found = await page.evaluate(async () => {
    const tags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'];
    const wcag = await axe.run(document, { runOnly: { type: 'tag', values: tags } });
    const landmarks = await axe.run(document, { runOnly: { type: 'rule', values: ['page-has-heading-one', 'landmark-one-main'] } });
    return [...wcag.violations, ...landmarks.violations].map((v) => ({
      id: v.id,
      nodes: v.nodes.map((n) => `${n.target.join(' ')}: ${n.failureSummary.split('\n').slice(1).join(' ').trim()}`),
    }));
  });
  return found.flatMap((v) => v.nodes.map((n) => `${v.id} ${n}`));
}

test('axe-core finds nothing against WCAG 2.2 AA on every screen, wide, narrow and at 200 % zoom', async () => {
  const sizes = [
    ['1280×800', { width: 1280, height: 800 }],
    ['375×740', { width: 375, height: 740, isMobile: true, hasTouch: true }],
    // 1280 × 800 at 200 %: the same CSS pixels as 640 × 400.
    ['200 %', { width: 640, height: 400, deviceScaleFactor: 2 }],
  ];
  for (const [size, viewport] of sizes) {
    const page = await openPage();
    await page.setViewport(viewport);
    const found = [];
    const check = async (screen) => {
      for (const v of await violations(page)) found.push(`${size}, ${screen}: ${v}`);
    };
    await check('the start');
    await click(page, 'mnunuevo');
    await typeInEditor(page, 'int a = 5;\na = a + b; #');
    await click(page, 'mnulexico');
    await check('a box open');
    await answerBox(page, 'Error', 'Existen caracteres invalidos en las expresiones', ['Aceptar'], 'Aceptar');
    await answerBox(page, 'Correccion', '¿Desea depurarlos?', ['Sí', 'No'], 'Sí');
    await check('after a lexical check with findings');
    await page.keyboard.press('Backspace');
    await click(page, 'mnulexico');
    await check('after a clean lexical check');
    await click(page, 'mnusin');
    await answerBox(page, 'Error', 'Existen expresiones invalidas', ['Aceptar'], 'Aceptar');
    await answerBox(page, 'Correccion', '¿Desea Corregirlos?', ['Sí', 'No'], 'No');
    await page.click('#txterror a.finding');
    await check('after a syntactic analysis, a finding chosen');
    await click(page, 'mnuinfo');
    await check('Informacion');
    await click(page, 'form2-back');
    await click(page, 'mnuayuda');
    await check('Integrantes');
    assert.deepEqual(found, []);
    await page.close();
  }
});

// Whether leaving the page now would ask first.
const asksBeforeLeaving = (page) =>
  page.evaluate(() => !window.dispatchEvent(new Event('beforeunload', { cancelable: true })));
const hint = (page) => page.$eval('#start-hint', (h) => (h.hidden ? '' : h.querySelector('p').textContent));

test('the text kept: a reload offers it back, leaving asks while it is unsaved', async () => {
  const page = await openPage();
  assert.equal(await hint(page), 'Elija Archivo → Nuevo para escribir un programa, o Abrir');
  assert.equal(await asksBeforeLeaving(page), false);
  await click(page, 'mnunuevo');
  assert.equal(await hint(page), '');
  await typeInEditor(page, 'int a = 5;\na = a + b;');
  assert.equal(await asksBeforeLeaving(page), true);

  // The browser's question comes on a reload; the text is there after it.
  const asked = new Promise((resolve) => {
    page.leaving = (d) => resolve(d.accept());
  });
  await Promise.all([page.reload(), asked]);
  await page.waitForSelector('body[data-ready="true"]');
  assert.deepEqual(await states(page), kStart);
  assert.equal(await asksBeforeLeaving(page), false);
  assert.equal(await page.$eval('#recover', (b) => (b.hidden ? '' : b.textContent)), 'Recuperar el texto anterior');
  await click(page, 'recover');
  assert.deepEqual(await states(page), { ...kStart, editorShown: true, lexical: true, save: true });
  assert.equal(await editorText(page), 'int a = 5;\na = a + b;');
  assert.equal(await asksBeforeLeaving(page), true);

  // What no longer needs a question: an emptied editor, an opened file.
  const cases = [
    ['Nuevo', () => click(page, 'mnunuevo')],
    ['Abrir', () => openWithDialog(page, fixture('abierto.txt', 'int b;'))],
  ];
  for (const [label, run] of cases) {
    await typeInEditor(page, 'x');
    assert.equal(await asksBeforeLeaving(page), true, label);
    await run();
    assert.equal(await asksBeforeLeaving(page), false, label);
  }
  // Each change is kept, the opened file's caption with it.
  await typeInEditor(page, 'int c;');
  await page.waitForFunction(() => JSON.parse(localStorage.getItem('velmaro.texto')).text.includes('int c;'));
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('velmaro.texto')).caption), 'abierto.txt');
  page.problems = page.problems.filter((p) => !p.startsWith('a dialog'));
  expectQuiet(page);
  await page.close();
});

// A program of about `bytes` bytes whose every statement has a finding: an
// undeclared name, one record a line.
const undeclared = (bytes) => 'int a;\r\n' + 'a = a + b;\r\n'.repeat(Math.ceil(bytes / 12));

// What the checker's JSON gives for `file` in the mode of `flag` (it exits
// with 1 after an error box).
function checked(file, flag) {
  const run = spawnSync(checker, [flag, '--json', file], { maxBuffer: 1 << 30 });
  assert.ok(run.status === 0 || run.status === 1, run.stderr.toString());
  return JSON.parse(run.stdout.toString('utf8'));
}

const drawnLines = (page) => page.$$eval('#txterror .line', (lines) => lines.map((l) => [Number(l.dataset.index), l.textContent]));
const focusedLine = (page) =>
  page.evaluate(() => [Number(document.activeElement.dataset.index), document.activeElement.textContent]);

test('a pane of 100,000 lines draws what is in view; its links, keys and copy work on all of it', async () => {
  const page = await openPage();
  const file = fixture('cien-mil.txt', undeclared(1250000));
  const { pane } = checked(file, '--syntactic').analyses[0];
  const lines = pane.split('\r\n').slice(0, -1);
  assert.ok(lines.length > 100000);
  await click(page, 'mnunuevo');
  await openWithDialog(page, file);
  await click(page, 'mnulexico');
  await click(page, 'mnusin');
  await answerBox(page, 'Error', 'Existen expresiones invalidas', ['Aceptar'], 'Aceptar');
  await answerBox(page, 'Correccion', '¿Desea Corregirlos?', ['Sí', 'No'], 'No');

  const drawn = await drawnLines(page);
  assert.ok(drawn.length < 100, `${drawn.length} lines drawn`);
  assert.deepEqual(drawn, lines.slice(0, drawn.length).map((l, i) => [i, l]));
  // Eight whole lines in view.
  const sizes = await page.$eval('#txterror', (p) => [p.clientHeight, p.querySelector('.line').offsetHeight]);
  assert.equal(sizes[0], 8 * sizes[1]);
  assert.ok(sizes[1] >= 24, `lines ${sizes[1]} px tall`);

  // Scrolled to the middle, the lines there are drawn at their places.
  const middle = 50000;
  await page.$eval('#txterror', (p, n) => (p.scrollTop = n * p.querySelector('.line').offsetHeight), middle);
  await page.waitForFunction((n) => document.querySelector(`#txterror .line[data-index="${n}"]`), {}, middle);
  const seen = await page.$eval('#txterror', (p) => {
    const top = p.getBoundingClientRect().top;
    const at = document.elementFromPoint(p.getBoundingClientRect().left + 20, top + 2).closest('.line');
    return [Number(at.dataset.index), at.textContent];
  });
  assert.deepEqual(seen, [middle, lines[middle]]);

  // From the keyboard: Tab to the pane's line, End, Up, Enter on a link.
  await page.focus('#txterror');
  await page.keyboard.press('Tab');
  assert.deepEqual(await focusedLine(page), [0, lines[0]]);
  await page.keyboard.press('ArrowDown');
  assert.deepEqual(await focusedLine(page), [1, lines[1]]);
  await page.keyboard.press('End');
  assert.deepEqual(await focusedLine(page), [lines.length - 1, lines.at(-1)]);
  await page.keyboard.press('ArrowUp');
  assert.deepEqual(await focusedLine(page), [lines.length - 2, lines.at(-2)]);
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-describedby')), 'explanation');
  // The pane's line n (from 0) is about the program's line n + 2.
  await page.keyboard.press('Enter');
  assert.equal(await caret(page), `Línea ${lines.length}, Columna 10`);
  // Only one line at a time in the Tab order.
  assert.equal(await page.$$eval('#txterror .line[tabindex="0"]', (l) => l.length), 1);

  // The whole pane copied, with the button and with Ctrl+A, C in the pane.
  const context = browser.defaultBrowserContext();
  await context.overridePermissions(origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
  await page.click('#copy-pane');
  assert.equal(await clipboard(), pane);
  await page.evaluate(() => navigator.clipboard.writeText(''));
  await page.focus('#txterror');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Control');
  assert.equal(await clipboard(), pane);
  expectQuiet(page);
  await page.close();
});

// Lines of 14 bytes with one foreign character each.
const foreign = (bytes) => 'int a = 5; #\r\n'.repeat(Math.ceil(bytes / 14));

// From the click on `id` to the last box, its boxes answered No (or
// Aceptar): the time, and the main thread's tasks longer than 200 ms.
async function timed(page, id) {
  return page.evaluate(async (id) => {
    const long = [];
    const observer = new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (e.duration > 200) long.push(Math.round(e.duration));
    });
    observer.observe({ type: 'longtask' });
    const start = performance.now();
    let last = start;
    document.getElementById(id).click();
    await new Promise((resolve) => {
      const tick = () => {
        const open = document.querySelector('#box[open] #box-buttons button:last-child');
        if (open) {
          last = performance.now();
          open.click();
        }
        if (!document.body.dataset.busy) resolve();
        else setTimeout(tick, 5);
      };
      tick();
    });
    // Tasks are reported a little after they end.
    await new Promise((r) => setTimeout(r, 100));
    observer.disconnect();
    return { ms: Math.round(last - start), long };
  }, id);
}

const mb = (bytes) => `${(bytes / 1048576).toFixed(1)} MB`;

// The page's memory as the debugger measures it after a collection: the
// main thread's heap and the buffers it holds (the pane, the records), and
// the engine's memory at the end of the last analysis, whose worker is let
// go once it has grown.
async function memory(page) {
  const session = await page.createCDPSession();
  await session.send('HeapProfiler.collectGarbage');
  const heap = await session.send('Runtime.getHeapUsage');
  await session.detach();
  const engine = Number(await page.$eval('body', (b) => b.dataset.engineMemory));
  return `main thread ${mb(heap.usedSize)} heap + ${mb(heap.backingStorageSize)} buffers; the worker's engine ${mb(engine)} at its end`;
}

test('10 MB texts with hundreds of thousands of findings: no task on the page longer than 200 ms', async (t) => {
  const page = await openPage();
  const texts = [
    ['syntactic', 'sin-declarar.txt', undeclared(10 << 20), 'mnusin', '--syntactic'],
    ['lexical', 'ajenos.txt', foreign(10 << 20), 'mnulexico', '--lexical'],
  ];
  await click(page, 'mnunuevo');
  for (const [label, name, text, id, flag] of texts) {
    const file = fixture(name, text);
    await openWithDialog(page, file);
    if (id === 'mnusin') {
      await click(page, 'mnulexico');
      assert.deepEqual(await paneLines(page), ['Análisis de Léxico Correcto']);
    }
    const { ms, long } = await timed(page, id);
    const start = process.hrtime.bigint();
    const native = checked(file, flag);
    const nativeMs = Number(process.hrtime.bigint() - start) / 1e6;
    const lines = native.analyses[0].pane.split('\r\n').length - 1;
    const paneSize = Buffer.byteLength(native.analyses[0].pane);
    // The figures, for the record; only the long tasks are held to a bound.
    t.diagnostic(`${label}, ${text.length} bytes, ${lines} findings: click to last box ${ms} ms in the page; the checker's JSON ${Math.round(nativeMs)} ms`);
    t.diagnostic(`${label}: memory ${await memory(page)}; the pane ${mb(paneSize)}`);
    assert.deepEqual(long, [], label);
    assert.equal(await page.$eval('#outcome', (o) => o.textContent), `Análisis ${label === 'lexical' ? 'léxico' : 'sintáctico'}: ${lines.toLocaleString('es')} hallazgos`);
  }
  expectQuiet(page);
  await page.close();
});

test('a long analysis says so after a moment, and Cancelar ends it as if it had not started', async () => {
  const page = await openPage();
  await click(page, 'mnunuevo');
  await openWithDialog(page, fixture('largo.txt', undeclared(10 << 20)));
  await click(page, 'mnulexico');
  assert.deepEqual(await paneLines(page), ['Análisis de Léxico Correcto']);
  await click(page, 'mnumod');
  const before = await states(page);
  await page.click('#mnusin');
  assert.equal((await states(page)).editorEnabled, false);
  await page.waitForSelector('#progress:not([hidden])');
  assert.deepEqual(
    await page.$eval('#progress', (p) => [p.getAttribute('role'), p.textContent.trim()]),
    ['status', 'Analizando… Cancelar'],
  );
  await page.click('#cancel');
  await page.waitForSelector('body:not([data-busy])');
  assert.equal(await page.$eval('#progress', (p) => p.hidden), true);
  assert.deepEqual(await states(page), before);
  assert.deepEqual(await paneLines(page), ['Análisis de Léxico Correcto']);
  assert.equal(await page.$eval('#box', (b) => b.dataset.shown ?? '0'), '0');
  assert.equal(await focused(page), 'mnusin');

  // The fresh worker answers the next analysis.
  await openWithDialog(page, fixture('corto.txt', 'int a;\r\na = a + b;\r\n'));
  await click(page, 'mnusin');
  await answerBox(page, 'Error', 'Existen expresiones invalidas', ['Aceptar'], 'Aceptar');
  await answerBox(page, 'Correccion', '¿Desea Corregirlos?', ['Sí', 'No'], 'No');
  assert.deepEqual(await paneLines(page), ['Asignación: Variable no declarada :b']);
  expectQuiet(page);
  await page.close();
});

test('the notes after a syntactic analysis: under the editor, never in the pane; a place selects its subject', async () => {
  const page = await openPage();
  await click(page, 'mnunuevo');
  // `a;` is a statement without an operator; "//" starts no comment.
  await typeInEditor(page, 'int a;\na;\n// fin');
  await click(page, 'mnulexico');
  assert.equal(await page.$eval('#notes', (n) => n.hidden), true, 'no notes after a lexical check');
  await click(page, 'mnusin');
  await answerBox(page, 'Error', 'Existen expresiones invalidas', ['Aceptar'], 'Aceptar');
  await answerBox(page, 'Correccion', '¿Desea Corregirlos?', ['Sí', 'No'], 'No');
  await page.waitForFunction(() => !document.body.dataset.busy);
  const file = fixture('notas.txt', 'int a;\r\na;\r\n// fin\r\n');
  assert.deepEqual(await paneLines(page), checked(file, '--syntactic').analyses[0].pane.split('\r\n').slice(0, -1));
  assert.deepEqual(await outcome(page), ['status', 'Análisis sintáctico: 4 hallazgos; 2 notas']);
  const notes = await page.$$eval('#notes li', (items) =>
    items.map((li) => [li.querySelector('.note-title').textContent, li.querySelector('.note-place').textContent, li.querySelectorAll('p').length]),
  );
  assert.deepEqual(notes, [
    ['VM904 Instrucción sin operador', 'Línea 2, Columna 1', notes[0][2]],
    ['VM903 El lenguaje no tiene comentarios', 'Línea 3, Columna 1', notes[1][2]],
  ]);
  assert.ok(notes.every((n) => n[2] > 1), 'each with its explanation');
  // The explanation is the window's: it names no option of the checker.
  assert.doesNotMatch(await page.$eval('#notes', (n) => n.textContent), /--|velmaro-check/);
  // The place selects the subject in the held editor.
  const [place] = await page.$$('#notes .note-place');
  await place.click();
  assert.equal(await caret(page), 'Línea 2, Columna 3');
  assert.equal(await page.$eval('pierce/.cm-chosen', (m) => m.textContent), 'a;');
  assert.deepEqual(await violations(page), []);
  // A new text takes them away.
  await click(page, 'mnunuevo');
  assert.equal(await page.$eval('#notes', (n) => n.hidden), true);
  expectQuiet(page);
  await page.close();
});

test('a file that looks binary is said so by a note after each analysis, until Nuevo', async () => {
  const page = await openPage();
  await click(page, 'mnunuevo');
  await openWithDialog(page, fixture('tarea.doc', 'int a;\0\0'));
  await click(page, 'mnulexico');
  await answerBox(page, 'Error', 'Existen caracteres invalidos en las expresiones', ['Aceptar'], 'Aceptar');
  await answerBox(page, 'Correccion', '¿Desea depurarlos?', ['Sí', 'No'], 'No');
  await page.waitForFunction(() => !document.body.dataset.busy);
  assert.deepEqual(await outcome(page), ['status', 'Análisis léxico: 2 hallazgos; 1 nota']);
  assert.deepEqual(await page.$$eval('#notes .note-title', (t) => t.map((e) => e.textContent)), [
    'VM905 parece un archivo binario (¿un documento de procesador de textos?): guárdelo como texto',
  ]);
  await click(page, 'mnunuevo');
  await typeInEditor(page, 'int a;');
  await click(page, 'mnulexico');
  await page.waitForFunction(() => !document.body.dataset.busy);
  assert.equal(await page.$eval('#notes', (n) => n.hidden), true, 'gone with the file');
  expectQuiet(page);
  await page.close();
});

test('a program full of markup and script-like text stays text', async () => {
  const page = await openPage();
  const hostile =
    '<img src=x onerror="alert(1)"><script>alert(2)</script>\r\n' +
    'int a = 5; &amp; "comillas" \'apóstrofo\' javascript:alert(3)\r\n' +
    '<style>body{display:none}</style><iframe src="http://127.0.0.2/"></iframe>\r\n';
  // A clean check first enables the syntactic analysis, as a person would.
  await click(page, 'mnunuevo');
  await typeInEditor(page, 'int a;');
  await click(page, 'mnulexico');
  await openWithDialog(page, fixture('marcas.txt', Buffer.from(hostile, 'utf8')));
  await click(page, 'mnulexico');
  await answerBox(page, 'Error', 'Existen caracteres invalidos en las expresiones', ['Aceptar'], 'Aceptar');
  await answerBox(page, 'Correccion', '¿Desea depurarlos?', ['Sí', 'No'], 'No');
  const lines = await paneLines(page);
  assert.ok(lines.includes(' error 1: <..........Linea 1'), lines.join('\n'));
  assert.ok(lines.includes(' error 7: &..........Linea 2'), lines.join('\n'));
  await click(page, 'mnusin');
  await answerBox(page, 'Error', 'Existen expresiones invalidas', ['Aceptar'], 'Aceptar');
  await answerBox(page, 'Correccion', '¿Desea Corregirlos?', ['Sí', 'No'], 'No');
  const quoted = await paneLines(page);
  assert.ok(quoted.includes('Expresión Incorrecta:"><script>alert'), quoted.join('\n'));
  // Nothing of the text became an element.
  const elements = await page.evaluate(() => ({
    img: document.querySelectorAll('img').length,
    script: [...document.scripts].map((s) => s.getAttribute('src')),
    style: document.querySelectorAll('style').length,
    iframe: document.querySelectorAll('iframe').length,
    visible: getComputedStyle(document.body).display,
  }));
  assert.deepEqual(elements, {
    img: 0,
    script: ['velmaro.js'],
    style: 0,
    iframe: 0,
    visible: 'block',
  });
  assert.equal(await editorText(page), hostile.replaceAll('\r\n', '\n'));
  expectQuiet(page);
  await page.close();
});
