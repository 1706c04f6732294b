#!/usr/bin/env bash
# The manual page of velmaro-check against the program itself: the options
# that --help lists and those that the page describes are the same, every
# member of the JSON output is described, the list of kinds is the one that
# the program's SARIF rules give, and groff formats the page without a
# warning. The page is the one reference of the options: --help and the
# README send the reader to it, and the README names no option it lacks.
#
# man_page_test.sh CHECKER MANUAL_PAGE EXAMPLES README
set -euo pipefail
checker=$1 page=$2 examples=$3 readme=$4

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v groff >/dev/null || fail "groff is missing: install groff-base (scripts/deps does)"

# The lines under one heading (.SH or .SS) of the page, up to the next one.
section() {
  awk -v want="$1" '/^\.S[HS] / { inside = ($0 == ".SH " want || $0 == ".SS " want); next }
    inside' "$page"
}

# Options in --help: "  -h, --help   Displays ..." in the Options block.
help_options=$("$checker" --help | awk '/^Options:/ { on = 1; next } /^[^ ]/ { on = 0 } on' |
  { grep -oE '^  (-[[:alnum:]], )?--[[:alnum:]-]+' || true; } | { grep -oE -- '--?[[:alnum:]-]+' || true; } |
  sort -u)
# Options in the page: the tags of the .TP paragraphs under OPTIONS.
page_options=$(section OPTIONS | awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' |
  sed 's/\\-/-/g' | { grep -oE -- '(^|[ "])--?[[:alnum:]-]+' || true; } |
  { grep -oE -- '--?[[:alnum:]-]+' || true; } | sort -u)
[ -n "$help_options" ] || fail "found no option in --help"
[ -n "$page_options" ] || fail "found no option under OPTIONS in the manual page"
if ! difference=$(diff <(echo "$help_options") <(echo "$page_options")); then
  fail "--help (<) and the manual page (>) differ in their options:"$'\n'"$difference"
fi
"$checker" --help | grep -qF 'man velmaro-check' || fail "--help does not name the manual page"
grep -qF 'man velmaro-check' "$readme" || fail "the README does not name the manual page"
# The options written after velmaro-check on a line of the README.
readme_options=$({ grep -oE 'velmaro-check( +[^ `|&;<>]+)+' "$readme" || true; } |
  { grep -oE -- ' --?[[:alpha:]][[:alnum:]-]*' || true; } | tr -d ' ' | sort -u)
for option in $readme_options; do
  grep -qx -- "$option" <<<"$page_options" ||
    fail "the README names $option, which the manual page does not describe"
done

# Members of the JSON output, tables and the unreadable file's object
# included; the page names each in bold in its JSON OUTPUT section.
json=$(cd "$examples" && { "$checker" --json --tables ./*.txt || true; } &&
  { "$checker" --json missing.txt 2>/dev/null || true; })
members=$({ grep -oE '"[[:alnum:]_]+":' <<<"$json" || true; } | tr -d '":' | sort -u)
described=$(section "JSON OUTPUT")
for member in $members; do
  grep -qE "^\.BR? $member( |$)" <<<"$described" || grep -qF "\\(dq$member\\(dq" <<<"$described" ||
    fail "the manual page does not describe the JSON member $member"
done
for member in file encoding line_ends clean analyses analysis pane pane_visible dialogs title text \
  pane_lines findings kind name line column end_line end_column subject first_line first_column \
  handoff tables raw_tokens raw_lines tokens token_lines statement_tokens int float double char \
  String all_names error; do
  grep -qx "$member" <<<"$members" || fail "the examples' JSON output lacks $member"
done

# The kinds: id, name and title, in the order of the rules of a SARIF log.
command -v python3 >/dev/null || fail "python3 is missing (scripts/deps installs it)"
rules=$("$checker" --format=sarif "$examples/clean.txt" | python3 -c '
import json, sys
for rule in json.load(sys.stdin)["runs"][0]["tool"]["driver"]["rules"]:
    print(rule["id"], rule["name"])
    print(rule["shortDescription"]["text"])')
listed=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbou "$page" | python3 -c '
import re, sys
lines, inside = [], False
for line in sys.stdin.read().splitlines():
    if re.match(r"^[A-Z]", line):
        inside = line.strip() == "KINDS"
    elif inside and line.strip():
        lines.append(line.strip())
while lines and not re.match(r"^VM[0-9]+ ", lines[0]):
    lines.pop(0)
# Each id line, then its title, joined where groff broke a long one.
kinds = []
for line in lines:
    if re.match(r"^VM[0-9]+ ", line):
        kinds += [line, ""]
    else:
        kinds[-1] = " ".join((kinds[-1] + " " + line).split())
print("\n".join(kinds))')
if ! difference=$(diff <(echo "$rules") <(echo "$listed")); then
  fail "the kinds of the program (<) and of the manual page's KINDS (>) differ:"$'\n'"$difference"
fi

warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns about the manual page:"$'\n'"$warnings"
echo "the manual page agrees with velmaro-check --help and its JSON output"
