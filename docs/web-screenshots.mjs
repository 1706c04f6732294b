// Takes the README's pictures of the page in headless Chromium:
// docs/web-lexical.png after a lexical analysis that finds foreign
// characters, docs/web-syntactic.png after the syntactic analysis of a
// program with findings, a finding's explanation shown. Needs the built page:
//
//   bash scripts/web && node docs/web-screenshots.mjs
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startBrowser } from '../tests/web/browser.mjs';

const repo = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');
const session = await startBrowser(path.join(repo, 'build/web'), { width: 900, height: 760 });
const page = await session.browser.newPage();
await page.goto(`${session.origin}/index.html`);
await page.waitForSelector('body[data-ready="true"]');

const idle = () => page.waitForSelector('body:not([data-busy])');
// Answers each box with `answer` until the command has ended.
async function answerAll(answer) {
  while (await page.$('body[data-busy]')) {
    const button = await page.$(`xpath/.//dialog[@id="box" and @open]//button[.="${answer}" or .="Aceptar"]`);
    if (button) await button.click();
    await new Promise((r) => setTimeout(r, 50));
  }
}

await page.click('#mnunuevo');
await page.click('pierce/.cm-content');
await page.keyboard.type('int a = 5;\nfloat b = 2.5;\na = a + b;\nint c;');
await page.click('#mnulexico');
await idle();
await page.keyboard.type(' $ ');
await page.click('#mnumod');
await page.keyboard.press('End');
await page.keyboard.type(' # ñ');
await page.click('#mnulexico');
await answerAll('No');
await page.screenshot({ path: path.join(repo, 'docs/web-lexical.png') });

await page.click('#mnumod');
for (let i = 0; i < 4; ++i) await page.keyboard.press('Backspace');
await page.keyboard.type('\nd = (a + ;\nx = a * 2;');
await page.click('#mnusin');
await answerAll('No');
await page.hover('#txterror a.finding');
await page.screenshot({ path: path.join(repo, 'docs/web-syntactic.png') });
await session.close();
