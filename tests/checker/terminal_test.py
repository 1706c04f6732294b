#!/usr/bin/env python3
"""velmaro-check with its standard output on a pseudo-terminal, as a student
runs it: the form for a person by default, its places, the caret's columns
past accents, tabs, wide characters and control characters, a long line cut
around its subject, the note at a repeated name's first declaration, one hint
per kind in a run, the line that sums the run up, and the colours as --color,
NO_COLOR and TERM decide. Through a pipe the output stays the pane text.

    terminal_test.py CHECKER
"""
import os
import re
import subprocess
import sys
import tempfile
import tty

CHECKER = os.path.abspath(sys.argv[1])
ESCAPE = re.compile(rb"\x1b\[[0-9;]*m")
failures = []


def run(args, cwd, terminal=True, env=None):
    """The checker's status, standard output and standard error, its output
    on a pseudo-terminal in raw mode (no CR put before each LF) or a pipe."""
    environment = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}
    environment["TERM"] = "xterm-256color"
    environment.update(env or {})
    if not terminal:
        p = subprocess.run([CHECKER, *args], cwd=cwd, env=environment, capture_output=True,
                           stdin=subprocess.DEVNULL, timeout=60)
        return p.returncode, p.stdout, p.stderr
    master, slave = os.openpty()
    tty.setraw(slave)
    p = subprocess.Popen([CHECKER, *args], cwd=cwd, env=environment, stdout=slave,
                         stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    os.close(slave)
    out = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the program closed the terminal's last descriptor
            break
        if not chunk:
            break
        out += chunk
    os.close(master)
    err = p.stderr.read()
    p.stderr.close()
    return p.wait(timeout=60), out, err


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


def same_lines(name, got, expected):
    """Line by line; an expected line ending in "[...]" matches any end."""
    lines = got.decode("utf-8").split("\n")
    want = expected.split("\n")
    ok = len(lines) == len(want) and all(
        g.startswith(w[:-5]) if w.endswith("[...]") else g == w for g, w in zip(lines, want))
    check(name, ok, "\n--- got ---\n" + "\n".join(lines) + "\n--- expected ---\n" + expected)


temporary = tempfile.TemporaryDirectory()
work = temporary.name
NO_COLOUR = {"NO_COLOR": "1"}


def write(name, text):
    with open(os.path.join(work, name), "wb") as f:
        f.write(text.encode("utf-8"))


# Lines and carets: (name, text, options, the source and caret lines of the
# finding asked for by its header's start).
long_line = "a = " + "a + " * 30 + "zz;"
carets = [
    ("accents before the subject", "a = ¿qué?;\r\n", [], "t.txt:1:9: error[VM101]",
     "    1 | a = ¿qué?;\n      |         ^"),
    ("a wide character, a tab, an emoji and an escape before the subject",
     "int a;\r\na = 中 +\t😀 + \x1b[31m + b;\r\n", ["--syntactic"], "t.txt:2:21: error[VM403]",
     "    2 | a = 中 +␉😀 + ␛[31m + b;\n      |                       ^"),
    ("a wide subject", "int a;\r\na = a + 中文;\r\n", ["--syntactic"], "t.txt:2:9: error[VM403]",
     "    2 | a = a + 中文;\n      |         ^~~~"),
    ("a tab as the subject", "int\ta;\r\n", ["--lexical"], "t.txt:1:4: error[VM101]",
     "    1 | int␉a;\n      |    ^"),
    ("a combining accent adds no column", "int a;\r\nb\u0301 = a + c;\r\n", ["--syntactic"],
     "t.txt:2:10: error[VM403]", "    2 | b\u0301 = a + c;\n      |         ^"),
    ("a long line cut around its subject", "int a;\r\n" + long_line + "\r\n", ["--syntactic"],
     "t.txt:2:125: error[VM403]",
     "    2 | …" + long_line[-28:-3] + "zz;\n      | " + " " * 26 + "^~"),
    ("the end of the text", "int a;\r\na = a +", ["--syntactic"], "t.txt:2:7: error[VM401]",
     "    2 | a = a +\n      |       ^"),
    ("line numbers beyond the gutter's four digits", "\r\n" * 12345 + "año", ["--lexical"],
     "t.txt:12346:2: error[VM101]", " 12346 | año\n       |  ^"),
]
for name, text, options, header, expected in carets:
    write("t.txt", text)
    status, out, err = run([*options, "t.txt"], work, env=NO_COLOUR)
    lines = out.decode("utf-8").split("\n")
    starts = [k for k, line in enumerate(lines) if line.startswith(header + ":")]
    check(name, starts, f"no {header} in\n{out.decode()}")
    if starts:
        got = "\n".join(lines[starts[0] + 1:starts[0] + 3])
        check(name, got == expected, f"\n{got}\n--- expected ---\n{expected}")

# A whole run: hints once per kind across files, the repeated name's first
# declaration, a file that cannot be read, and the line that sums it up.
write("a.txt", "int total;\r\nfloat total;\r\n")
write("b.txt", "int a;\r\na = a + b;\r\na = c;\r\n")
write("c.txt", "int a;\r\nb = a;\r\n")
write("limpio.txt", "int a;\r\na = a + 1;\r\n")
status, out, err = run(["a.txt", "b.txt", "limpio.txt", "c.txt", "falta.txt"], work,
                       env=NO_COLOUR)
same_lines("a run of files", out, """\
a.txt:2:7: error[VM301]: Error......2 variables repetidas :
    2 | float total;
      |       ^~~~~
      = Regla: cada nombre se declara una sola vez, sea cual sea su tipo: int a; y float a; repiten a.
      = explicación completa: velmaro-check --explain VM301
a.txt:1:5: nota: «total» se declaró aquí por primera vez
    1 | int total;
      |     ^~~~~
b.txt:2:9: error[VM403]: Asignación: Variable no declarada :b
    2 | a = a + b;
      |         ^
      = Regla: junto a cada operador y paréntesis, [...]
      = explicación completa: velmaro-check --explain VM403
b.txt:3:5: error[VM403]: Asignación: Variable no declarada :c
    3 | a = c;
      |     ^
c.txt:2:1: error[VM404]: Asignación: Variable no declarada b
    2 | b = a;
      | ^
      = Regla: delante de cada operador [...]
      = explicación completa: velmaro-check --explain VM404
4 errores en 3 de 4 archivos; 1 archivo ilegible
""")
check("a run of files: status", status == 2, status)
check("a run of files: the unreadable file on standard error",
      err.startswith(b"velmaro-check: falta.txt: "), err)

# A default run that stopped at the lexical check says, once, that the
# syntactic analysis did not run; a run that asked for the lexical check
# alone does not.
write("ajenos.txt", "int a;\r\na = b + #;\r\n")
stopped = (b"ajenos.txt: nota: el an\xc3\xa1lisis sint\xc3\xa1ctico no se ejecut\xc3\xb3: sigue a un "
           b"an\xc3\xa1lisis l\xc3\xa9xico sin hallazgos")
for options, said in [([], 1), (["--lexical"], 0), (["--all-analyses"], 0)]:
    status, out, err = run([*options, "ajenos.txt", "ajenos.txt"], work, env=NO_COLOUR)
    check(f"the syntactic analysis that did not run, {options}", out.count(stopped) == said,
          out.decode())

for files, summary in [(["limpio.txt"], "sin errores en 1 archivo"),
                       (["c.txt"], "1 error en 1 archivo"),
                       (["b.txt", "b.txt"], "4 errores en 2 archivos")]:
    status, out, err = run(files, work, env=NO_COLOUR)
    check(f"summary of {files}", out.decode().endswith(summary + "\n"), out.decode()[-80:])

# Colours: (name, options, environment, on a terminal, coloured).
colours = [
    ("auto on a terminal", [], {}, True, True),
    ("NO_COLOR", [], {"NO_COLOR": "1"}, True, False),
    ("NO_COLOR empty counts as unset", [], {"NO_COLOR": ""}, True, True),
    ("TERM=dumb", [], {"TERM": "dumb"}, True, False),
    ("--color=never", ["--color=never"], {}, True, False),
    ("--color=always over NO_COLOR", ["--color=always"], {"NO_COLOR": "1"}, True, True),
    ("--format=human through a pipe", ["--format=human"], {}, False, False),
    ("--format=human --color=always through a pipe", ["--format=human", "--color=always"], {},
     False, True),
]
_, plain, _ = run(["--color=never", "b.txt"], work)
for name, options, env, terminal, coloured in colours:
    status, out, err = run([*options, "b.txt"], work, terminal, env)
    check(name, (ESCAPE.search(out) is not None) == coloured, out[:200])
    check(name + ": the same text under the colours", ESCAPE.sub(b"", out) == plain, out[:200])
    if coloured:
        for piece in [b"\x1b[36mb.txt:2:9:\x1b[0m \x1b[1;31merror[VM403]:\x1b[0m ",
                      b"a = a + \x1b[1mb\x1b[0m;", b"\x1b[1;31m^\x1b[0m"]:
            check(name + ": styled " + repr(piece), piece in out, out[:300])

# The pane text: through a pipe by default, as --format=text gives it, and on
# a terminal when asked for.
for files in (["b.txt"], ["a.txt", "limpio.txt"]):
    _, piped, _ = run(files, work, terminal=False)
    _, text, _ = run(["--format=text", *files], work, terminal=False)
    _, forced, _ = run(["--format=text", *files], work)
    check(f"pipe of {files}", piped == text and b"error[" not in piped, piped)
    check(f"--format=text on a terminal, {files}", forced == text, forced)

status, out, err = run(["--color=sometimes", "b.txt"], work)
check("--color with a bad value", status == 2 and b"--color" in err, err)

for failure in failures:
    print("FAIL:", failure, file=sys.stderr)
sys.exit(1 if failures else 0)
