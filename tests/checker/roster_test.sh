#!/usr/bin/env bash
# velmaro-check on a class's folder as a teacher has it: a folder per
# student, names with accents and ñ (one of them twice, composed and
# decomposed as macOS writes it), clean and faulty hand-ins, a .c, a .docx, an
# empty folder, work in a subfolder, a hidden folder. The CSV is read by
# Python's csv module: its headers, one row per student in Spanish order
# (ICU's, through Qt), the earliest finding, those who handed nothing in.
# Then the runs that find nothing to check, their messages and statuses.
# With --libreoffice, LibreOffice Calc reads the CSV instead (status 77, the
# test skipped, where it is not installed).
#
# roster_test.sh CHECKER [--libreoffice]
set -euo pipefail
checker=$1 spreadsheet=${2:-}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
if [ "$spreadsheet" = --libreoffice ] && ! command -v libreoffice >/dev/null; then
  echo "libreoffice is not installed: the spreadsheet's reading is skipped"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
e=entregas
nfd=$'Jose\xcc\x81' nfc=$'Jos\xc3\xa9'
mkdir -p "$e"/{Álvarez,"beatriz/entrega final",Nuria,Ñuñez,Oscar,perez,vacío/src,zamora,muchos,.git} \
  "$e/$nfd" "$e/$nfc" "$e/=1+1"
printf 'int a;\r\n' >"$e/enunciado.txt"
# The lexical finding on line 3 comes first in the output; the syntactic one
# on line 2 is the earliest in the file.
printf 'int a;\r\na = b;\r\n#\r\n' >"$e/Álvarez/tarea1.txt"
printf 'int a = 5;\r\na = a + 1;\r\n' >"$e/beatriz/entrega final/tarea1.txt"
printf 'int a;\r\n' >"$e/Nuria/tarea1.txt"
printf 'nota' >"$e/Nuria/notas.md"
printf 'int a;\r\nfloat a;\r\n' >"$e/Ñuñez/tarea1.TXT"
printf 'int main() {}\n' >"$e/Oscar/tarea1.c"
printf 'PK' >"$e/Oscar/tarea1.txt.docx"
printf 'int main() {}\n' >"$e/vacío/src/main.c"
for i in 0 1 2 3 4 5 6 7 8 9; do printf 'x' >"$e/muchos/a$i.c"; done
printf 'int x;\r\nx = y;\r\n' >"$e/zamora/tarea1.txt"
printf 'int x;\r\n' >"$e/zamora/tarea2.txt"
printf 'int a;\r\n' >"$e/$nfc/tarea.txt"
printf '#' >"$e/$nfd/tarea.txt"
# A name that a spreadsheet would take for a formula.
printf 'int a;\r\n' >"$e/=1+1/tarea.txt"

status=0
"$checker" --format=csv --all-analyses --recursive --summary "$e/" >notas.csv 2>notas.err ||
  status=$?
[ "$status" = 1 ] || fail "the class's run: exit status $status, not 1 (findings and students without a hand-in)"
"$checker" --format=csv --csv-bom --all-analyses --recursive --summary "$e/" >bom.csv 2>/dev/null ||
  true
[ "$(head -c 3 bom.csv | od -An -tx1 | tr -d ' ')" = efbbbf ] && cmp -s <(tail -c +4 bom.csv) notas.csv ||
  fail "--csv-bom: not the same CSV behind the UTF-8 mark"
"$checker" --json --all-analyses "$e/Álvarez/tarea1.txt" >alvarez.json || true

if [ "$spreadsheet" = --libreoffice ]; then
  # As a teacher opens it: comma, double quotes, UTF-8 (44,34,76), from row 1.
  libreoffice -env:UserInstallation="file://$work/profile" --headless --infilter=CSV:44,34,76,1 \
    --convert-to ods bom.csv >libreoffice.out 2>&1 || fail "LibreOffice: $(cat libreoffice.out)"
  [ -f bom.ods ] || fail "LibreOffice wrote no spreadsheet: $(cat libreoffice.out)"
fi

python3 - "$spreadsheet" <<'PY' || exit 1
import csv, json, re, sys, unicodedata, zipfile
from xml.etree import ElementTree

def fail(message):
    sys.exit("FAIL: " + message)

rows = list(csv.reader(open("notas.csv", newline="", encoding="utf-8")))
header = ["alumno", "archivo", "codificacion", "fin_de_linea", "hallazgos_lexicos",
          "analisis_sintactico", "hallazgos_sintacticos", "notas", "cuadros_error", "estado",
          "primer_hallazgo_linea", "primer_hallazgo_tipo", "primer_hallazgo_texto"]
if rows[0] != header:
    fail(f"the header: {rows[0]}")
if any(len(r) != len(header) for r in rows):
    fail("a row of another length")
if not open("notas.csv", "rb").read().endswith(b"\r\n") or b"\n" in open("notas.csv", "rb").read().replace(b"\r\n", b""):
    fail("the rows are not ended by CR LF alone")

nfd = unicodedata.normalize("NFD", "José")
nfc = unicodedata.normalize("NFC", "José")
# A Spanish reader's order: accents after the plain letter, capitals with
# small letters, ñ after n; the two Josés, which read the same, by their
# bytes. By bytes, or by Unicode's root collation (Ñuñez before Nuria), the
# order would differ.
students = ["", "'=1+1", "Álvarez", "beatriz", nfd, nfc, "muchos", "Nuria", "Ñuñez", "Oscar", "perez",
            "vacío", "zamora", "zamora"]
if [r[0] for r in rows[1:]] != students:
    fail(f"the students, in order: {[r[0] for r in rows[1:]]}")
rows = {r[1]: dict(zip(header, r)) for r in rows[1:]}
e = "entregas/"
files = [e + "enunciado.txt", e + "=1+1/tarea.txt", e + "Álvarez/tarea1.txt", e + "beatriz/entrega final/tarea1.txt",
         e + nfd + "/tarea.txt", e + nfc + "/tarea.txt", e + "muchos", e + "Nuria/tarea1.txt",
         e + "Ñuñez/tarea1.TXT", e + "Oscar", e + "perez", e + "vacío", e + "zamora/tarea1.txt",
         e + "zamora/tarea2.txt"]
if list(rows) != files:
    fail(f"the files, in order: {list(rows)}")

def first(name):
    r = rows[e + name]
    return (r["estado"], r["primer_hallazgo_linea"], r["primer_hallazgo_tipo"], r["primer_hallazgo_texto"])
expected = {
    "enunciado.txt": ("sin hallazgos", "", "", ""),
    "Álvarez/tarea1.txt": ("con hallazgos", "2", "VM403", "Asignación: Variable no declarada :b"),
    "Ñuñez/tarea1.TXT": ("con hallazgos", "2", "VM301", "Error......2 variables repetidas :"),
    "zamora/tarea1.txt": ("con hallazgos", "2", "VM403", "Asignación: Variable no declarada :y"),
    "zamora/tarea2.txt": ("sin hallazgos", "", "", ""),
    "Oscar": ("sin entrega", "", "", ""),
    "perez": ("sin entrega", "", "", ""),
}
for name, want in expected.items():
    if first(name) != want:
        fail(f"the row of {name}: {first(name)}")
# Álvarez's first finding in the output is the lexical one, on line 3.
output_first = json.loads(open("alvarez.json", encoding="utf-8").readline())["analyses"][0]["findings"][0]
if (output_first["line"], output_first["kind"]) != (3, "VM101"):
    fail(f"the fixture: the first finding in the output is {output_first}")
alvarez = rows[e + "Álvarez/tarea1.txt"]
if (alvarez["hallazgos_lexicos"], alvarez["analisis_sintactico"], alvarez["hallazgos_sintacticos"],
        alvarez["notas"], alvarez["cuadros_error"], alvarez["codificacion"], alvarez["fin_de_linea"]) \
        != ("1", "sí", "1", "1", "2", "utf-8", "crlf"):
    fail(f"the counts of Álvarez: {alvarez}")
if any(v for k, v in rows[e + "perez"].items() if k not in ("alumno", "archivo", "estado")):
    fail(f"a student who handed nothing in has more than a state: {rows[e + 'perez']}")

err = open("notas.err", encoding="utf-8").read()
want = ("velmaro-check: entregas/Oscar: sin entrega (tarea1.c, tarea1.txt.docx)\n"
        "velmaro-check: entregas/muchos: sin entrega (a0.c, a1.c, a2.c, a3.c, a4.c, a5.c, a6.c, a7.c y 2 más)\n"
        "velmaro-check: entregas/perez: sin entrega\n"
        "velmaro-check: entregas/vacío: sin entrega (src/main.c)\n"
        "velmaro-check: 10 archivos: 6 sin hallazgos, 4 con hallazgos, 0 ilegibles; 4 carpetas sin entrega\n")
if err != want:
    fail(f"standard error:\n{err}")

if sys.argv[1] == "--libreoffice":
    # The sheet holds the same cells: text as text, the counts as numbers,
    # no formula, no byte-order mark in the first cell.
    ns = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
          "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
          "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0"}
    q = lambda tag: "{%s}%s" % (ns[tag.split(":")[0]], tag.split(":")[1])
    def paragraph_text(p):  # runs of spaces are <text:s text:c="N"/>
        out = p.text or ""
        for child in p:
            if child.tag == q("text:s"):
                out += " " * int(child.get(q("text:c"), "1"))
            else:
                out += paragraph_text(child)
            out += child.tail or ""
        return out
    sheet = ElementTree.fromstring(zipfile.ZipFile("bom.ods").read("content.xml"))
    cells = []
    for row in sheet.iter(q("table:table-row")):
        line = []
        for cell in row.iter(q("table:table-cell")):
            if cell.get(q("table:formula")):
                fail(f"LibreOffice took a cell for a formula: {cell.get(q('table:formula'))}")
            text = "".join(paragraph_text(p) for p in cell.iter(q("text:p")))
            kind = cell.get(q("office:value-type"), "")
            line += [(kind, text)] * int(cell.get(q("table:number-columns-repeated"), "1"))
        while line and line[-1] == ("", ""):
            line.pop()
        cells.append(line)
    read = list(csv.reader(open("notas.csv", newline="", encoding="utf-8")))
    counts = {header.index(c) for c in ("hallazgos_lexicos", "hallazgos_sintacticos", "notas",
                                       "cuadros_error", "primer_hallazgo_linea")}
    for number, (got, row) in enumerate(zip(cells, read)):
        want = [("", "") if not v else ("float" if number and i in counts else "string", v)
                for i, v in enumerate(row)]
        while want and want[-1] == ("", ""):
            want.pop()
        if got != want:
            fail(f"LibreOffice's row {number + 1}: {got}, not {want}")
    if len(cells) != len(read):
        fail(f"LibreOffice read {len(cells)} rows, not {len(read)}")
    print(f"LibreOffice read the roster's {len(read)} rows, cell by cell")
PY

# The runs with nothing to check: each case its exit status, its standard
# error, and its arguments, in a folder of its own.
mkdir -p usos/vacia usos/clase/ana usos/sinnada/a usos/sinnada/b
printf 'int a;\r\n' >usos/clase/ana/t.txt
printf 'x' >usos/sinnada/b/x.c
hint='; ¿falta --recursive?'
expect() {
  local want_status=$1 want_err=$2 got=0
  shift 2
  (cd usos && "$checker" "$@" >out 2>err) || got=$?
  [ "$got" = "$want_status" ] || fail "velmaro-check $*: exit status $got, not $want_status"
  [ "$(cat usos/err)" = "$want_err" ] ||
    fail "velmaro-check $*: standard error"$'\n'"$(cat usos/err)"$'\n'"not"$'\n'"$want_err"
}
none='velmaro-check: no hay archivos .txt ni .doc en'
expect 2 "$none vacia" vacia
expect 2 "$none vacia/" --format=csv vacia/
expect 2 "$none clase$hint" clase
expect 2 "$none clase$hint"$'\n''velmaro-check: 0 archivos: 0 sin hallazgos, 0 con hallazgos, 0 ilegibles' \
  --summary clase
expect 0 "" --recursive clase
expect 2 "$none vacia" --recursive clase vacia
expect 2 "$none sinnada" --recursive sinnada
expect 2 $'velmaro-check: sinnada/a: sin entrega\nvelmaro-check: sinnada/b: sin entrega (x.c)\n'"$none sinnada"$'\nvelmaro-check: 0 archivos: 0 sin hallazgos, 0 con hallazgos, 0 ilegibles; 2 carpetas sin entrega' \
  --recursive --summary sinnada
# A file named directly is no folder of students, and neither is the folder
# of a student who handed in.
expect 0 'velmaro-check: 1 archivo: 1 sin hallazgos, 0 con hallazgos, 0 ilegibles' \
  --recursive --summary clase/ana/t.txt
expect 0 'velmaro-check: 1 archivo: 1 sin hallazgos, 0 con hallazgos, 0 ilegibles' \
  --recursive --summary clase/ana
status=0
(cd usos && "$checker" --csv-bom clase >out 2>err) || status=$?
[ "$status" = 2 ] && [ "$(head -n 1 usos/err)" = 'velmaro-check: --csv-bom solo va con --format=csv' ] ||
  fail "--csv-bom without the CSV: $status, $(cat usos/err)"

echo "the roster: $(($(wc -l <notas.csv) - 1)) rows in Spanish order; the runs with nothing to check"
