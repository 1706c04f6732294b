// The page's figures: its files and their gzip sizes, the time from
// navigation to ready in headless Chromium, both analyses on a 1 MB program
// in the page, and on a 100 MB program in Node against the native checker,
// each pinned to one processor (taskset -c 0), runs of the two alternating.
// Needs the built page and a release build:
//
//   bash scripts/web && node bench/web.mjs [ROUNDS] [SIZE_MB]
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { startBrowser } from '../tests/web/browser.mjs';

const repo = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');
const web = path.join(repo, 'build/web');
const checker = path.join(repo, 'build/release/velmaro-check');
const rounds = Number(process.argv[2] || 5);
const sizeMb = Number(process.argv[3] || 100);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// A generated program as in bench/program.h, declarations then assignments,
// every name declared; the assignments without parentheses, so that the
// syntactic analysis finds nothing either and shows no box.
function program(bytes) {
  const types = ['int', 'float', 'double'];
  const parts = [];
  let size = 0;
  let names = 0;
  while (size < bytes / 4) {
    const s = `${types[names % 3]} v${names} = ${names % 1000};\r\n`;
    parts.push(s);
    size += s.length;
    ++names;
  }
  for (let i = 0; size < bytes; ++i) {
    const v = (k) => `v${(i * 7 + k) % names}`;
    const s = `${v(0)} = ${v(1)} + ${v(2)} * 3 - ${v(3)} / 2.5;\r\n`;
    parts.push(s);
    size += s.length;
  }
  return parts.join('');
}

console.log('== files of the page');
let total = 0;
let totalGzip = 0;
for (const name of fs.readdirSync(web).sort()) {
  const bytes = fs.readFileSync(path.join(web, name));
  const gzip = zlib.gzipSync(bytes, { level: 9 }).length;
  total += bytes.length;
  totalGzip += gzip;
  console.log(`${name.padEnd(22)} ${String(bytes.length).padStart(9)} B  gzip ${String(gzip).padStart(8)} B`);
}
console.log(`${'all'.padEnd(22)} ${String(total).padStart(9)} B  gzip ${String(totalGzip).padStart(8)} B`);

const session = await startBrowser(web);
const loads = [];
for (let i = 0; i < rounds; ++i) {
  const page = await session.browser.newPage();
  await page.goto(`${session.origin}/index.html`);
  await page.waitForSelector('body[data-ready="true"]');
  loads.push(Number(await page.$eval('body', (b) => b.dataset.readyAt)));
  await page.close();
}
console.log(`\n== navigation to ready: median ${median(loads)} ms of ${rounds} (${loads.join(', ')})`);

// Both analyses on 1 MB in the page: each command from its click to its end.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'velmaro-bench-'));
const oneMb = path.join(scratch, '1mb.txt');
fs.writeFileSync(oneMb, program(1 << 20));
const page = await session.browser.newPage();
await page.goto(`${session.origin}/index.html`);
await page.waitForSelector('body[data-ready="true"]');
await page.click('#mnunuevo');
const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#mnuabrir')]);
await chooser.accept([oneMb]);
await page.waitForFunction(() => document.getElementById('Label1').textContent === '1mb.txt');
const timeCommand = (id) =>
  page.evaluate(async (id) => {
    const start = performance.now();
    document.getElementById(id).click();
    while (document.body.dataset.busy) {
      // A box would mean findings: answered with its last button.
      document.querySelector('#box[open] #box-buttons button:last-child')?.click();
      await new Promise((r) => setTimeout(r, 1));
    }
    return performance.now() - start;
  }, id);
const lexicalTimes = [];
const syntacticTimes = [];
for (let i = 0; i < rounds; ++i) {
  lexicalTimes.push(await timeCommand('mnulexico'));
  syntacticTimes.push(await timeCommand('mnusin'));
}
const nativeOneMb = [];
for (let i = 0; i < rounds; ++i) {
  const start = process.hrtime.bigint();
  spawnSync('taskset', ['-c', '0', checker, oneMb]);
  nativeOneMb.push(Number(process.hrtime.bigint() - start) / 1e6);
}
console.log('\n== 1 MB program in the page (click to the end of the command, pane drawn)');
console.log(`lexical   median ${median(lexicalTimes).toFixed(1)} ms`);
console.log(`syntactic median ${median(syntacticTimes).toFixed(1)} ms`);
console.log(`native checker, both, taskset -c 0: median ${median(nativeOneMb).toFixed(1)} ms (whole process)`);
await session.close();

// 100 MB: the engine in Node against the native checker, both pinned to
// processor 0, alternating.
const big = path.join(scratch, 'big.txt');
fs.writeFileSync(big, program(sizeMb << 20));
const nodeRun = `
  const fs = require('fs');
  import(${JSON.stringify(path.join(repo, 'web/src/engine.js'))}).then(async ({ startEngine, Mode }) => {
    const engine = await startEngine(require(${JSON.stringify(path.join(web, 'velmaro-engine.js'))}),
      fs.readFileSync(${JSON.stringify(path.join(web, 'velmaro-engine.wasm'))}));
    const bytes = fs.readFileSync(process.argv[1]);
    const start = process.hrtime.bigint();
    const opened = engine.open(bytes);
    const middle = process.hrtime.bigint();
    const result = engine.analyse(opened.text, Mode.Both);
    const end = process.hrtime.bigint();
    console.log(JSON.stringify({ ms: Number(end - start) / 1e6, open: Number(middle - start) / 1e6,
      analyses: result.analyses.length, clean: result.clean }));
  });`;
const nodeTimes = [];
const openTimes = [];
const nativeTimes = [];
for (let i = 0; i < rounds; ++i) {
  const out = execFileSync('taskset', ['-c', '0', process.execPath, '--max-old-space-size=8192', '-e', nodeRun, big], {
    maxBuffer: 1 << 20,
  });
  const r = JSON.parse(out.toString());
  if (r.analyses !== 2 || !r.clean) throw new Error('the 100 MB program is not clean in the engine');
  nodeTimes.push(r.ms);
  openTimes.push(r.open);
  const start = process.hrtime.bigint();
  const native = spawnSync('taskset', ['-c', '0', checker, big]);
  if (native.status !== 0) throw new Error('the 100 MB program is not clean in the checker');
  nativeTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
}
fs.rmSync(scratch, { recursive: true, force: true });
const n = median(nodeTimes);
const c = median(nativeTimes);
console.log(`\n== ${sizeMb} MB program, both analyses, taskset -c 0, medians of ${rounds}`);
console.log(`engine in Node (opening and both analyses, no start-up): ${(n / 1000).toFixed(2)} s`);
console.log(`  of which opening (decoding, line ends, the text to JavaScript): ${(median(openTimes) / 1000).toFixed(2)} s`);
console.log(`native velmaro-check (whole process, reading the file):   ${(c / 1000).toFixed(2)} s`);
console.log(`ratio engine / native: ${(n / c).toFixed(2)}`);
