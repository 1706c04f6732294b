#!/usr/bin/env bash
# Checks an installed VELMARO under ROOT/usr, whether cmake --install or the
# Debian package put it there: the files are all in place, the desktop entry
# and the AppStream metadata pass the freedesktop validators, and the
# installed checker runs and reports the same as the one in the build tree.
#
# check_tree.sh ROOT VERSION BUILT_CHECKER EXAMPLES
set -euo pipefail
root=$1 version=$2 built_checker=$3 examples=$4
usr=$root/usr
id=example.velmaro.Velmaro

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
need() {
  command -v "$1" >/dev/null || fail "$1 is missing: install $2 (scripts/deps does)"
}
need desktop-file-validate desktop-file-utils
need appstreamcli appstream

sizes=(16 32 64 128 256)
expected=(
  bin/velmaro bin/velmaro-check bin/velmaro-lsp
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/man/man1/velmaro.1.gz share/man/man1/velmaro-check.1.gz share/man/man1/velmaro-lsp.1.gz
  share/doc/velmaro/copyright share/doc/velmaro/changelog.gz
)
for size in "${sizes[@]}"; do expected+=("share/icons/hicolor/${size}x$size/apps/$id.png"); done
# The page, which scripts/web builds (scripts/test does before the tests).
for file in index.html velmaro.js velmaro-worker.js velmaro.css velmaro.svg velmaro-engine.js velmaro-engine.wasm \
  LICENSES.txt; do
  expected+=("share/velmaro/web/$file")
done
for file in "${expected[@]}"; do
  [ -f "$usr/$file" ] || fail "/usr/$file is not installed"
done
for program in velmaro velmaro-check velmaro-lsp; do
  [ -x "$usr/bin/$program" ] || fail "/usr/bin/$program is not executable"
done
extra=$(cd "$root" && find . -type f -printf '%P\n' | sed 's|^usr/||' | sort |
  comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$extra" ] || fail "unexpected files installed: $extra"

# Each icon is a PNG of its folder's size: the signature, then the IHDR
# chunk's width and height.
for size in "${sizes[@]}"; do
  png=$usr/share/icons/hicolor/${size}x$size/apps/$id.png
  header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
  [ "${header:0:16}" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  printf -v want '%08x%08x' "$size" "$size"
  [ "${header:32:16}" = "$want" ] || fail "$png is not $size x $size pixels"
done

# The validators: desktop-file-validate says "hint:" for advice and fails on
# nothing but errors, so its warnings are failures here too.
report=$(desktop-file-validate "$usr/share/applications/$id.desktop" 2>&1) ||
  fail "desktop-file-validate: $report"
if grep -E '(error|warning):' <<<"$report"; then fail "desktop-file-validate complains"; fi
[ -z "$report" ] || echo "$report"
# validate-tree also checks that the metadata's launchable and icon are there.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the metadata"
grep -q "<release version=\"$version\"" "$usr/share/metainfo/$id.metainfo.xml" ||
  fail "the metadata's release is not $version"

# The desktop entry starts the window with no argument.
grep -qx 'Exec=velmaro' "$usr/share/applications/$id.desktop" || fail "Exec is not plain velmaro"

# The installed programs.
[ "$("$usr/bin/velmaro-check" --version | sed -n 1p)" = "velmaro-check $version" ] ||
  fail "installed velmaro-check --version does not say $version"
[ "$("$usr/bin/velmaro-lsp" --version)" = "velmaro-lsp $version" ] ||
  fail "installed velmaro-lsp --version does not say $version"
for args in "" "--json --tables" "--syntactic" "--lexical --keep-line-ends"; do
  status=0
  # shellcheck disable=SC2086  # the options are separate words
  (cd "$examples" && "$usr/bin/velmaro-check" $args *.txt) >"$root/installed.out" || status=$?
  want_status=0
  (cd "$examples" && "$built_checker" $args *.txt) >"$root/built.out" || want_status=$?
  [ "$status" = "$want_status" ] || fail "installed velmaro-check $args: status $status, not $want_status"
  cmp -s "$root/installed.out" "$root/built.out" ||
    fail "installed velmaro-check $args reports other than the built one"
  rm "$root/installed.out" "$root/built.out"
done
[ "$(printf 'int a = 5;\na = a + b;\n' | "$usr/bin/velmaro-check" - | tail -n 1)" = \
  "Asignación: Variable no declarada :b" ] || fail "installed velmaro-check misreads standard input"

# The window starts offscreen and keeps running until it is stopped.
status=0
QT_QPA_PLATFORM=offscreen timeout 2 "$usr/bin/velmaro" >/dev/null 2>&1 || status=$?
[ "$status" = 124 ] || fail "the installed window ended with status $status instead of running"
echo "installed tree under $root: all checks passed"
