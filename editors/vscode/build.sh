#!/usr/bin/env bash
# Builds the extension in a folder of the build tree, the sources copied there
# and the packages (which scripts/deps installs) taken from here: compiles and
# type-checks its TypeScript, then packages it as a .vsix with vsce.
#
# build.sh OUT_DIR LICENSE VSIX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1 license=$2 vsix=$3
[ -d "$here/node_modules" ] || { echo "editors/vscode/node_modules is missing: run scripts/deps" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"
cp -r "$here/src" "$here/package.json" "$here/package-lock.json" "$here/tsconfig.json" \
  "$here/.vscodeignore" "$here/README.md" "$out/"
cp "$license" "$out/LICENSE.txt"
ln -s "$here/node_modules" "$out/node_modules"
cd "$out"
"$here/node_modules/.bin/tsc" -p .
"$here/node_modules/.bin/vsce" package --out "$vsix" </dev/null
