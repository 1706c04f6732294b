#!/usr/bin/env bash
# velmaro-check's output formats read by real consumers of each: the SARIF by
# a JSON Schema validator with the official SARIF 2.1.0 schema, the JUnit XML
# by xmllint, the gcc lines by Vim's quickfix list with its default
# errorformat and with its gcc compiler's, the CSV by Python's csv module. On the examples and on a mixed
# folder: a clean file, each kind of finding, Windows-1252 with CR LF, UTF-8
# with a byte-order mark, CR line ends, an unreadable file, a name with
# spaces, commas, quotes and accents, names with a byte that is not UTF-8 and
# with a line feed, names that start a formula, invisible controls, and
# files that a folder leaves out; and the notes, of prose and of a text with
# every other kind of note.
#
# consumers_test.sh CHECKER EXAMPLES VALIDATORS
set -euo pipefail
checker=$1 examples=$2 validators=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for tool in node xmllint vim python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps installs it)"
done
ajv=$validators/node_modules/.bin/ajv
schema=$validators/node_modules/@microsoft/sarif-multitool-linux/sarif-2.1.0.json
[ -x "$ajv" ] && [ -f "$schema" ] || fail "no validators: npm ci --prefix $validators (scripts/deps does)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir entregas entregas/.oculta
m=entregas
printf 'int a = 5;\r\na = a + 1;\r\n' >"$m/limpio.txt"
printf 'int 2x;\r\nint a = x;\r\nchar c = xy;\r\nchar d = xyz;\r\nString s = hola;\r\n' \
  >"$m/declaraciones.txt"
printf 'int a;\r\nfloat a;\r\n' >"$m/repetidas.txt"
printf 'int a;\r\na = (a + 2);\r\na = b + ;\r\n' >"$m/instrucciones.txt"
printf 'int a;\r\na = a \xF1 1;\r\n' >"$m/cp1252.txt"
printf '\xEF\xBB\xBF#int a;\r\n' >"$m/bom.txt"
printf 'int a;\ra = b;\r' >"$m/cr.txt"
printf 'int a;\r\nb = a;\r\n' >"$m/notas, \"final\" de José.txt"
printf 'Profe no pude hacer la tarea\r\n' >"$m/prosa.txt"
printf 'int a;\r\na; string t; // nada\r\n' >"$m/varias.txt"
printf 'int x;\n' >"$m/Informe.DOC"
printf 'int a;\r\na = b\xc2\x9b + c\xe2\x80\xae + d\xe2\x80\xa8;\r\n' >"$m/controles.txt"
printf 'int a;\r\n' >"$m/"$'mal\xff.txt'
printf 'int a;\r\n' >"$m/"$'nueva\nlinea.txt'
ln -s no-such-file "$m/roto.txt"
printf '#' >"$m/.oculto.txt"
printf '#' >"$m/.oculta/dentro.txt"
printf '#' >"$m/notas.md"

# Each run: the examples by their absolute path, the folder by a relative one.
run() {
  local format=$1 out=$2 status=0
  "$checker" --all-analyses --format="$format" "$examples" "$m" >"$out" 2>"$out.err" || status=$?
  [ "$status" = 2 ] || fail "--format=$format: exit status $status, not 2 for the unreadable file"
}
run json run.json
for format in sarif junit gcc csv; do run "$format" "run.$format"; done
# Names that a spreadsheet would take for formulas, given as they are.
mkdir hojas
for name in '=cmd|calc.txt' '+cmd.txt' '-x.txt' '@SUM(A1).txt' 'bien.txt'; do
  printf 'int a;\r\n' >"hojas/$name"
done
(cd hojas && LC_ALL=C "$checker" --format=csv -- * >../hojas.csv) || fail "the CSV of the names"
# The validator reads a file by its name's ending.
mv run.sarif run.sarif.json

# SARIF: valid against the schema, and the same findings as the JSON.
"$ajv" validate --spec=draft2020 --strict=false -c ajv-formats -s "$schema" -d run.sarif.json \
  --errors=text >ajv.out 2>&1 || fail "the SARIF log is not valid:"$'\n'"$(cat ajv.out)"

# JUnit: well-formed XML.
xmllint --noout run.junit || fail "the JUnit output is not well-formed XML"
xmllint --xpath 'count(//testsuite)' run.junit >suites.txt

# gcc: Vim's quickfix list, each entry opened in turn: the file, line and
# character column that the cursor lands on.
vim -N -u NONE -i NONE -n -es -c 'set encoding=utf-8 fileformats=unix,dos,mac hidden' \
  -c 'cfile run.gcc' -c 'let out = []' \
  -c 'for i in range(1, len(getqflist())) | execute "silent cc " . i | call add(out, expand("%:p") . "\t" . line(".") . "\t" . charcol(".")) | endfor' \
  -c 'call writefile(out, "vim.txt")' -c 'qa!' || fail "Vim could not read the gcc lines"
# With the errorformat of Vim's gcc compiler, errors are errors and notes are not.
vim -N -u NONE -i NONE -n -es -c 'set encoding=utf-8 nocompatible' -c 'compiler gcc' \
  -c 'cfile run.gcc' \
  -c 'call writefile(map(getqflist(), {i, e -> e.type . "\t" . e.lnum . "\t" . e.text}), "types.txt")' \
  -c 'qa!' || fail "Vim could not read the gcc lines with its gcc compiler"

python3 - "$examples" <<'PY' || exit 1
import codecs, csv, json, os, sys, unicodedata
from urllib.parse import unquote_to_bytes, urlparse

examples = sys.argv[1]
def fail(message):
    sys.exit("FAIL: " + message)

files = [json.loads(line) for line in open("run.json", encoding="utf-8")]
names = [f["file"] for f in files]
mixed = ["Informe.DOC", "bom.txt", "controles.txt", "cp1252.txt", "cr.txt", "declaraciones.txt",
         "instrucciones.txt", "limpio.txt", "mal\\xFF.txt", 'notas, "final" de José.txt',
         "nueva\u240alinea.txt", "prosa.txt", "repetidas.txt", "roto.txt", "varias.txt"]
example_names = sorted(n for n in os.listdir(examples) if n.endswith(".txt"))
expected_names = [os.path.join(examples, n) for n in example_names] + ["entregas/" + n for n in mixed]
if names != expected_names:
    fail(f"the files, in order: {names}")

# The records of every file that was read, in order; and with each file's
# notes after its findings, as every format gives them.
records, entries = [], []
for f in files:
    for analysis in f.get("analyses", []):
        for r in analysis["findings"]:
            records.append((f["file"], r))
            entries.append((f["file"], "error", r["kind"], r["text"], r))
    for n in f.get("notes", []):
        entries.append((f["file"], "note", n["id"], n["title"], n))
notes = [e for e in entries if e[1] == "note"]
if sorted({e[2] for e in notes}) != ["VM901", "VM902", "VM903", "VM904"]:
    fail(f"the notes of the fixtures: {notes}")

# SARIF against the JSON.
sarif = json.load(open("run.sarif.json", encoding="utf-8"))
run = sarif["runs"][0]
if run["columnKind"] != "unicodeCodePoints":
    fail("columnKind")
rules = run["tool"]["driver"]["rules"]
if [r["id"] for r in rules] != ["VM101", "VM201", "VM202", "VM203", "VM204", "VM205", "VM206",
                                 "VM301", "VM401", "VM402", "VM403", "VM404",
                                 "VM901", "VM902", "VM903", "VM904", "VM905"]:
    fail("the rules")
artifacts = run["artifacts"]
# A name's bytes as every output shows them: a byte that is not UTF-8 as
# \\xFF, a control character as its symbol.
codecs.register_error("shown", lambda e: ("".join("\\x%02X" % b for b in e.object[e.start:e.end]), e.end))
def shown(raw):
    return "".join(chr(0x2400 + ord(c)) if ord(c) < 0x20 else c for c in raw.decode("utf-8", "shown"))
# The URIs percent-encode the names' exact bytes.
def path_of(uri):
    return shown(unquote_to_bytes(urlparse(uri).path if uri.startswith("file:") else uri))
if [path_of(a["location"]["uri"]) for a in artifacts] != [n for n in names if not n.endswith("roto.txt")]:
    fail("the artifacts")
results = run["results"]
if len(results) != len(entries):
    fail(f"{len(results)} SARIF results for {len(entries)} records and notes")
for result, (name, level, kind, text, record) in zip(results, entries):
    location = result["locations"][0]["physicalLocation"]
    region = location["region"]
    if path_of(artifacts[location["artifactLocation"]["index"]]["location"]["uri"]) != name \
            or result["ruleId"] != kind or result["message"]["text"] != text \
            or result["level"] != level or rules[result["ruleIndex"]]["id"] != kind \
            or (region["startLine"], region["startColumn"], region["endLine"], region["endColumn"]) \
            != (record["line"], record["column"], record["end_line"], record["end_column"]):
        fail(f"SARIF result {result} against {level} {record} of {name}")
notifications = run["invocations"][0]["toolExecutionNotifications"]
if run["invocations"][0]["executionSuccessful"] or len(notifications) != 1 or \
        path_of(notifications[0]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"]) != "entregas/roto.txt":
    fail("the unreadable file's notification")
encodings = {path_of(a["location"]["uri"]): a["encoding"] for a in artifacts}
if encodings["entregas/cp1252.txt"] != "windows-1252" or encodings["entregas/bom.txt"] != "utf-8":
    fail("the artifacts' encodings")

# JUnit: a suite per file, a failure per analysis with an error box.
if int(float(open("suites.txt").read())) != len(names):
    fail("JUnit: one test suite per file")

# Vim lands on each finding's line; and on its column wherever the line
# before it is plain ASCII (Vim counts columns in bytes).
landed = [line.split("\t") for line in open("vim.txt", encoding="utf-8").read().splitlines()]
if len(landed) != len(entries):
    fail(f"Vim read {len(landed)} of {len(entries)} gcc lines")
def text_lines(name):
    raw = open(name, "rb").read()
    try:
        text = raw.decode("utf-8-sig")
    except UnicodeDecodeError:
        text = raw.decode("cp1252")
    return text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
for (path, line, column), (name, _, _, _, record) in zip(landed, entries):
    if os.path.realpath(path) != os.path.realpath(name) or int(line) != record["line"]:
        fail(f"Vim landed on {path}:{line}, not on {name}:{record['line']}")
    before = text_lines(name)[record["line"] - 1][: record["column"] - 1]
    if before.isascii() and int(column) != record["column"]:
        fail(f"Vim landed on column {column}, not {record['column']}, of {name}:{record['line']}")
# (A name with a double quote in it escapes the compiler's error pattern and
# reads as an untyped "error: ..." line.)
typed = [line.split("\t", 2) for line in open("types.txt", encoding="utf-8").read().splitlines()]
if [int(n) for _, n, _ in typed] != [r["line"] for *_, r in entries]:
    fail(f"Vim's gcc compiler reads the lines as {typed}")
for (type_, _, text), (_, level, kind, title, _) in zip(typed, entries):
    if level == "note" and (type_, text) != ("", f"note: {title} [{kind}]") or \
            level == "error" and type_ != "e" and not text.startswith("error: "):
        fail(f"Vim's gcc compiler reads a {level} as {type_!r} {text!r}")

# CSV: the reader's rows against what each file is (their order is the
# roster test's).
rows = list(csv.reader(open("run.csv", newline="", encoding="utf-8")))
header = ["alumno", "archivo", "codificacion", "fin_de_linea", "hallazgos_lexicos",
          "analisis_sintactico", "hallazgos_sintacticos", "notas", "cuadros_error", "estado",
          "primer_hallazgo_linea", "primer_hallazgo_tipo", "primer_hallazgo_texto"]
if rows[0] != header or sorted(r[1] for r in rows[1:]) != sorted(names) \
        or any(len(r) != len(header) or r[0] for r in rows[1:]):
    fail(f"CSV header and files: {rows[:2]}")
by_name = {r[1]: dict(zip(header, r)) for r in rows[1:]}
expected = {  # encoding, line ends, lexical and syntactic findings, status, first finding
    "Informe.DOC": ("utf-8", "lf", "0", "0", "sin hallazgos", ""),
    "bom.txt": ("utf-8-bom", "crlf", "1", "0", "con hallazgos", "1 VM101"),
    "controles.txt": ("utf-8", "crlf", "3", "5", "con hallazgos", "2 VM403"),
    "cp1252.txt": ("windows-1252", "crlf", "1", "0", "con hallazgos", "2 VM101"),
    "cr.txt": ("utf-8", "cr", "0", "1", "con hallazgos", "2 VM403"),
    "declaraciones.txt": ("utf-8", "crlf", "0", "6", "con hallazgos", "1 VM201"),
    "instrucciones.txt": ("utf-8", "crlf", "0", "6", "con hallazgos", "2 VM401"),
    "limpio.txt": ("utf-8", "crlf", "0", "0", "sin hallazgos", ""),
    "mal\\xFF.txt": ("utf-8", "crlf", "0", "0", "sin hallazgos", ""),
    "nueva\u240alinea.txt": ("utf-8", "crlf", "0", "0", "sin hallazgos", ""),
    "prosa.txt": ("utf-8", "crlf", "0", "0", "sin hallazgos", ""),
    "varias.txt": ("utf-8", "crlf", "0", "4", "con hallazgos", "2 VM404"),
    'notas, "final" de José.txt': ("utf-8", "crlf", "0", "1", "con hallazgos", "2 VM404"),
    "repetidas.txt": ("utf-8", "crlf", "0", "1", "con hallazgos", "2 VM301"),
    "roto.txt": ("", "", "", "", "ilegible", ""),
}
for name, (encoding, ends, lexical, syntactic, status, first) in expected.items():
    row = by_name["entregas/" + name]
    got = (row["codificacion"], row["fin_de_linea"], row["hallazgos_lexicos"],
           row["hallazgos_sintacticos"], row["estado"],
           " ".join(filter(None, (row["primer_hallazgo_linea"], row["primer_hallazgo_tipo"]))))
    if got != (encoding, ends, lexical, syntactic, status, first):
        fail(f"CSV row of {name}: {got}")
# The earliest finding's text is its pane line, as the JSON has it (with
# its controls shown as symbols, below).
for name, row in by_name.items():
    if row["primer_hallazgo_texto"] and name != "entregas/controles.txt":
        earliest = min((r for n, r in records if n == name), key=lambda r: (r["line"], r["column"]))
        if (row["primer_hallazgo_texto"], row["primer_hallazgo_tipo"]) != (earliest["text"], earliest["kind"]):
            fail(f"CSV first finding of {name}: {row}")
# JSON and SARIF carry the controls that a terminal or a viewer acts on
# escaped, never raw, and read back with them; the CSV shows them.
invisible = ["\u009b", "\u202e", "\u2028"]
for out in ("run.json", "run.sarif.json", "run.csv"):
    if any(c in open(out, encoding="utf-8").read() for c in invisible):
        fail(f"{out} carries an invisible control raw")
subjects = {r["subject"] for _, r in records}
messages = "".join(r["message"]["text"] for r in results)
if not all(c in subjects and c in messages for c in invisible):
    fail("the invisible controls do not read back from the JSON and the SARIF")

# CSV cells that would start a formula read as text behind a quote mark.
cells = sorted(r[1] for r in list(csv.reader(open("hojas.csv", newline="", encoding="utf-8")))[1:])
if cells != ["'+cmd.txt", "'-x.txt", "'=cmd|calc.txt", "'@SUM(A1).txt", "bien.txt"]:
    fail(f"CSV cells of names that start a formula: {cells}")

print(f"{len(names)} files, {len(records)} findings: SARIF valid, JUnit well-formed, "
      "Vim and Python read the gcc lines and the CSV")
PY
