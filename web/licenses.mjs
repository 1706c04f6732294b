// Writes the licences of the npm packages that esbuild put into the bundle
// (read from its metafile) into one file beside the bundle.
// Usage: node licenses.mjs METAFILE OUTPUT
import fs from 'node:fs';
import path from 'node:path';

const [metafile, output] = process.argv.slice(2);
const inputs = Object.keys(JSON.parse(fs.readFileSync(metafile, 'utf8')).inputs);
const packages = [
  ...new Set(inputs.map((i) => i.match(/node_modules\/((?:@[^/]+\/)?[^/]+)/)?.[1]).filter(Boolean)),
].sort();
const modules = path.join(path.dirname(new URL(import.meta.url).pathname), 'node_modules');
let out = 'The page bundles these npm packages; their licences follow.\n';
for (const name of packages) {
  const dir = path.join(modules, name);
  const file = fs.readdirSync(dir).find((f) => /^licen[cs]e/i.test(f));
  if (!file) throw new Error(`no licence file in ${dir}`);
  const version = JSON.parse(fs.readFileSync(path.join(dir, 'package.json'), 'utf8')).version;
  out += `\n==== ${name} ${version}\n\n${fs.readFileSync(path.join(dir, file), 'utf8')}`;
}
fs.writeFileSync(output, out);
