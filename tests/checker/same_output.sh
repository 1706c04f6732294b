#!/usr/bin/env bash
# Two builds of velmaro-check held to the same bytes: the exit status and the
# MD5 of standard output and of standard error of each, over the examples,
# generated 10 MB programs and the worst shapes (every kind of finding by the
# million), in every mode, every format and with --summary, --recursive and
# --keep-line-ends, on files, standard input and folders. For a change that
# must not change what the checker says; prints each case that differs and
# exits 1 when any does.
#
#   bash tests/checker/same_output.sh OLD_CHECKER NEW_CHECKER
#   SIZE_MB=100 JOBS=4 bash tests/checker/same_output.sh OLD NEW
set -euo pipefail
cd "$(dirname "$0")/../.."

[ $# -eq 2 ] || { echo "usage: $0 OLD_CHECKER NEW_CHECKER" >&2; exit 2; }
old=$(realpath "$1")
new=$(realpath "$2")
size_mb=${SIZE_MB:-10}
jobs=${JOBS:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/generate.cpp" <<'EOF'
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/program.h"

// Cycles through `pieces` until the text holds `bytes` bytes.
static std::string cycle(std::size_t bytes, std::initializer_list<const char*> pieces) {
  std::string text;
  while (text.size() < bytes)
    for (const char* piece : pieces) text += piece;
  return text;
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string shape = argv[1];
  const std::size_t bytes = std::strtoull(argv[2], nullptr, 10);
  std::string text;
  if (shape == "program") {
    text = velmaro::bench::program(bytes);
  } else if (shape == "foreign") {  // foreign characters of every width, tabs, lone LFs and CRs
    text = cycle(bytes, {"a#b\tc\r\n", "año = ñ;\r\n", "¿qué?\n", "'x' €\r", "\x01\x7f~|\r\n",
                         "𝄞 @ $ % & ! ` ^ \\ < > :\r\n"});
  } else if (shape == "declarations") {  // every declaration finding, no statement
    text = cycle(bytes, {"int 2x;\r\n", "int a = x;\r\n", "char c = 'xy';\r\n",
                         "char d = xyz;\r\n", "String s = hola;\r\n", "String t = \"ho la\";\r\n",
                         "int a b;\r\n", "float f = 1.5, g;\r\n", "double , ;\r\n", "char e = 5;\r\n",
                         "int ;\r\n", "String u = \"bien\", v;\r\n", "int año;\r\n"});
  } else if (shape == "repeated") {  // names declared again and again
    for (std::size_t i = 0; text.size() < bytes; ++i)
      text += "int v" + std::to_string(i % 5000) + " = " + std::to_string(i % 100) + ";\r\n";
  } else if (shape == "late-repeat") {  // distinct names, the last one repeating an early one
    for (std::size_t i = 0; text.size() < bytes; ++i) text += "float n" + std::to_string(i) + ";\r\n";
    text += "int n7;\r\n";
  } else if (shape == "statements") {  // every statement finding, declarations before them
    text = "int a = 1, b;\r\nfloat x = 2.5;\r\nchar c = 'x';\r\n" +
           cycle(bytes, {"a = ( a + 2 ) ;\r\n", "x = 5 ;\r\n", "b = a + ;\r\n", "a = 2 ( a ) ;\r\n",
                         "a = a * ( zz ) * 2 ;\r\n", "( ( a ) ) ;\r\n", "+ ;\r\n", "A = a / b ;\r\n",
                         "a = a - 1 ; int q = 3 ;\r\n", "x = ( a + b ) * ( x - 2 ) ;\r\n"});
    text += "a = a +";  // an operator at the very end
  } else if (shape == "mixed") {  // bad declarations, then statements
    text = cycle(bytes / 2, {"int 2x;\r\n", "int a = x, b;\r\n", "char c = 'xy';\r\n",
                             "int a b;\r\n", "double d;\r\n"}) +
           cycle(bytes / 2, {"a = b + ( d * 2 ) ;\r\n", "zz = 1 ;\r\n", "d = d - ;\r\n"});
  } else if (shape == "one-statement") {
    text = "int a;\r\na = a";
    while (text.size() < bytes) text += " + a";
    text += ";\r\n";
  } else if (shape == "long-lines") {  // the program on lines of about a megabyte
    text = velmaro::bench::program(bytes);
    std::size_t kept = 0;
    for (std::size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos; p += 2)
      if (++kept % 20000) text.replace(p, 2, "  ");
  } else if (shape == "lf") {  // lines ended by LF alone, and by CR alone
    text = cycle(bytes, {"int a = 1;\n", "a = a + b;\n", "float x;\r", "x = ( x );\r"});
  } else {
    return 2;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
}
EOF
g++ -O2 -std=c++20 -I. "$work/generate.cpp" -o "$work/generate"

big=$((size_mb << 20))
inputs=$work/in
mkdir -p "$inputs/folder/inner/deeper"
cp examples/*.txt "$inputs/"
for shape in program foreign declarations repeated late-repeat statements mixed one-statement \
  long-lines lf; do
  "$work/generate" "$shape" "$big" >"$inputs/$shape.txt"
done
"$work/generate" statements 3000 >"$inputs/small-statements.txt"
"$work/generate" foreign 3000 >"$inputs/small-foreign.txt"
: >"$inputs/empty.txt"
printf '\r' >"$inputs/cr.txt"
printf 'int a;\0\r\na = \0 + a;\r\n' >"$inputs/nul.txt"
printf 'int a\xe9 = 1;\r\na = \xff\xfe b;\r\n' >"$inputs/not-utf8.txt"
printf '\xef\xbb\xbfint a = 1;\r\nb = a;\r\n' >"$inputs/bom.txt"
cp examples/*.txt "$inputs/folder/"
cp "$inputs/small-statements.txt" "$inputs/folder/inner/a.txt"
cp "$inputs/small-foreign.txt" "$inputs/folder/inner/deeper/b.doc"
cp "$inputs/nul.txt" "$inputs/folder/inner/c.txt"
printf 'not checked' >"$inputs/folder/ignored.md"

# Each case: a name and the checker's arguments, with STDIN=file for standard input.
cases=$work/cases
: >"$cases"
modes=("" --lexical --syntactic --all-analyses)
formats=(text json gcc sarif junit github csv)
add() { printf '%s\n' "$*" >>"$cases"; }
for file in "$inputs"/*.txt; do
  for mode in "${modes[@]}"; do
    for format in "${formats[@]}"; do add "$mode --format=$format $file"; done
    add "$mode --json --tables $file"
    add "$mode --keep-line-ends $file"
    add "$mode --summary $file"
  done
done
for mode in "${modes[@]}"; do
  for format in "${formats[@]}"; do
    add "$mode --format=$format $inputs/folder"
    add "$mode --format=$format --recursive --summary $inputs/folder"
    add "STDIN=$inputs/statements.txt $mode --format=$format -"
    add "STDIN=$inputs/small-foreign.txt $mode --format=$format --keep-line-ends - $inputs/lf.txt"
  done
  add "$mode --recursive --keep-line-ends --json --tables $inputs/folder $inputs/nul.txt"
  add "$mode --summary $inputs/mixed.txt $inputs/missing.txt $inputs/empty.txt"
done
add "--explain VM101"
add "--explain VM404"
add "--explain VM999"
add "--format=xml $inputs/clean.txt"
add "--help"
add "--version"

# Both checkers on one case: the same exit status and MD5 of standard output
# and of standard error, or the case and both lines.
compare() {  # case
  local args=$1 stdin=/dev/null
  if [[ $args == STDIN=* ]]; then
    stdin=${args%% *}
    stdin=${stdin#STDIN=}
    args=${args#* }
  fi
  local tmp
  tmp=$(mktemp -d "$work/run.XXXXXX")
  local -a sums=()
  for checker in "$old" "$new"; do
    local status=0
    # shellcheck disable=SC2086
    (cd "$work" && exec -a velmaro-check "$checker" $args) <"$stdin" >"$tmp/out" 2>"$tmp/err" ||
      status=$?
    sums+=("$status $(md5sum <"$tmp/out" | cut -c1-32) $(md5sum <"$tmp/err" | cut -c1-32)")
    : >"$tmp/out"
  done
  rm -rf "$tmp"
  if [ "${sums[0]}" != "${sums[1]}" ]; then
    echo "DIFFERS: $1"
    echo "  old: ${sums[0]}"
    echo "  new: ${sums[1]}"
    return 1
  fi
  echo "same: ${sums[0]} $1"
}
export -f compare
export old new work

total=$(wc -l <"$cases")
echo "$total cases, ${size_mb} MB generated texts, $jobs at a time"
results=$work/results
tr '\n' '\0' <"$cases" | xargs -0 -P "$jobs" -I{} bash -c 'compare "$1"' _ {} >"$results" || true
differing=$(grep -c '^DIFFERS' "$results" || true)
same=$(grep -c '^same' "$results" || true)
grep -A2 '^DIFFERS' "$results" || true
echo "$same of $total cases the same, $differing differ"
[ "$same" -eq "$total" ]
