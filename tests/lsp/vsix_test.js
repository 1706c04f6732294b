// The VS Code extension as vsce packaged it: a zip whose manifest is valid,
// whose package.json names the language, its activation and an entry point
// that is in the package, along with the client library it loads.
//
// node vsix_test.js VSIX
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');

const vsix = process.argv[2];
if (!fs.existsSync(vsix)) {
  console.error(`FAIL: ${vsix} was not built: editors/vscode/node_modules is missing (run scripts/deps, then cmake)`);
  process.exit(1);
}
// Python's zipfile reads it: python3 is there for the other tests already.
const zip = (script, ...args) => execFileSync('python3', ['-c', `import sys, zipfile\n${script}`, vsix, ...args]).toString();
const entries = JSON.parse(zip('import json; print(json.dumps(zipfile.ZipFile(sys.argv[1]).namelist()))'));
const read = (entry) => zip('sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())', entry);

const manifest = JSON.parse(read('extension/package.json'));
assert.equal(manifest.name, 'velmaro');
assert.match(manifest.engines.vscode, /^\^1\.\d+\.\d+$/);
assert.deepEqual(manifest.contributes.languages.map((l) => l.id), ['velmaro']);
assert.ok(manifest.activationEvents.includes('workspaceContains:**/.velmaro'));
assert.ok(entries.includes(`extension/${manifest.main.replace(/^\.\//, '')}`), 'the entry point is packaged');
for (const library of Object.keys(manifest.dependencies))
  assert.ok(entries.includes(`extension/node_modules/${library}/package.json`), `${library} is packaged`);
assert.match(read('extension.vsixmanifest'), /<Identity [^>]*Id="velmaro"[^>]*Version="[0-9.]+"/);
// The compiled client starts the server the settings name.
assert.match(read('extension/out/extension.js'), /velmaro-lsp/);
console.log(`${vsix}: ${entries.length} files, a valid extension`);
