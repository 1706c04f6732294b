// velmaro-check as scripts use it: the real binary on real files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <initializer_list>
#include <ostream>
#include <vector>

#include "common/finding_kinds.h"
#include "tests/checker/process.h"

// Readable failure messages.
void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
// These overloads stay in the global namespace, beside Qt's types, because GoogleTest finds
// PrintTo by argument-dependent lookup. Inside the anonymous namespace below they would be missed.
void PrintTo(const QJsonObject& o, std::ostream* os) {
  *os << QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}
void PrintTo(const QJsonArray& a, std::ostream* os) {
  *os << QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString();
}
// A JSON document has an array or an object at its root, not a bare value, hence the array around
// it: 5 prints as [5].
void PrintTo(const QJsonValue& v, std::ostream* os) {
  *os << QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString();
}

namespace {

// One JSON object per line, every line a whole object.
std::vector<QJsonObject> jsonLines(const QByteArray& out) {
  // The checks are EXPECT_ because the fatal ASSERT_ macros need a void function. So parsing goes
  // on after a bad line, which adds an empty object.
  std::vector<QJsonObject> objects;
  EXPECT_TRUE(out.endsWith('\n')) << out.toStdString();
  // A final line feed leaves an empty last piece: "{}\n" splits into "{}" and "". Only that piece
  // is dropped, so an empty line elsewhere still fails to parse.
  QList<QByteArray> lines = out.split('\n');
  lines.removeLast();
  for (const QByteArray& line : lines) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    EXPECT_TRUE(doc.isObject()) << line.toStdString();
    objects.push_back(doc.object());
  }
  return objects;
}

// The analyses of the only file of a --json run.
QJsonArray analysesOf(const Result& result) {
  // The empty array returned after a failure makes the caller's size check stop the test, so a
  // caller has to check the size before it reads analyses[0].
  const std::vector<QJsonObject> objects = jsonLines(result.out);
  if (objects.size() != 1) {
    ADD_FAILURE() << "expected one JSON line: " << result.out.toStdString();
    return {};
  }
  return objects[0]["analyses"].toArray();
}

QString str(const QJsonValue& value) {
  return value.toString();
}

// A foreign character and the line it is reported on.
struct Foreign {
  char32_t character;
  int line;
};

// The pane of a lexical check that finds these characters, in this order.
QString lexicalPane(const std::vector<Foreign>& findings) {
  // Numbers start at 1 and run on across lines: {{'#', 1}, {'$', 2}} gives " error 1:
  // #..........Linea 1\r\n error 2: $..........Linea 2\r\n". No findings give an empty string, not
  // the text of a correct check.
  QString pane;
  int number = 0;
  for (const Foreign& f : findings)
    pane += " error " + QString::number(++number) + ": " + QString::fromUcs4(&f.character, 1) +
            "..........Linea " + QString::number(f.line) + "\r\n";
  return pane;
}

// Objects compare by their full set of keys, in whatever order, so a key added to the checker's
// dialogs must be added here too.
QJsonObject dialog(const char* title, const char* text, int paneLines) {
  return {{"title", title}, {"text", QString::fromUtf8(text)}, {"pane_lines", paneLines}};
}

QJsonArray correctionPrompt(int paneLines) {
  return {dialog("Error", "Existen expresiones invalidas", paneLines),
          dialog("Correccion", "¿Desea Corregirlos?", paneLines)};
}

const char* const kLexicalOk = "Análisis de Léxico Correcto";
// The checker's own line for a syntactic analysis without findings.
#define SYNTACTIC_CLEAN "(análisis sintáctico: sin hallazgos)"

// Lower case, so that `ctest -R checker` selects these tests.
class checker : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test works without its
  // folder.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Writes `bytes` to `name` in the temporary folder and answers the name.
  QString write(const QString& name, const QByteArray& bytes) {
    // The file is closed when it goes out of scope, so its bytes are written before the checker
    // starts. WriteOnly truncates, which lets a loop reuse one name for its cases.
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    file.write(bytes);
    return name;
  }

  // Runs in the temporary folder, so tests pass bare file names and find the same bare names in
  // the output.
  Result run(const QStringList& args, const QByteArray& input = {}) {
    return runChecker(args, dir_.path(), input);
  }

  QTemporaryDir dir_;
};

// After a mark the text is UTF-8 whatever follows, and bad bytes become U+FFFD. Without one it is
// UTF-8 only if all of it is valid, otherwise Windows-1252. In the plain Windows-1252 case F1
// needs a continuation byte but meets 'b', so the five bytes read as a, ñ, b, € and é, three of
// them foreign.
TEST_F(checker, DecodesTheThreeEncodings) {
  struct Case {
    const char* label;
    QByteArray bytes;
    std::vector<Foreign> findings;
  };
  // Some literals are split after a hex escape because an escape takes in all the hex digits that
  // follow: "\xF1b" would be the single value F1B, too big for a char.
  const Case cases[] = {
      // The mark is dropped, not reported; a bad byte is one U+FFFD.
      {"UTF-8 with mark",
       "\xEF\xBB\xBF"
       "a\xC3\xB1"
       "b\xFF"
       "c",
       {{U'ñ', 1}, {U'\uFFFD', 1}}},
      {"UTF-8 with mark, sequence cut short at the end",
       "\xEF\xBB\xBF"
       "a\xC3",
       {{U'\uFFFD', 1}}},
      // A character outside the Basic Multilingual Plane is one finding.
      {"UTF-8", "a\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80;", {{U'ñ', 1}, {U'€', 1}, {U'😀', 1}}},
      {"UTF-8 on the second line", "int a;\r\n\xC3\xA9", {{U'é', 2}}},
      // 0x80 is the euro sign in Windows-1252, not U+0080 as in Latin-1.
      {"Windows-1252",
       "a\xF1"
       "b\x80\xE9",
       {{U'ñ', 1}, {U'€', 1}, {U'é', 1}}},
      {"Windows-1252, the undefined bytes",
       "\x81\x8D\x8F\x90\x9D",
       {{U'\u0081', 1}, {U'\u008D', 1}, {U'\u008F', 1}, {U'\u0090', 1}, {U'\u009D', 1}}},
      // An encoded surrogate is not valid UTF-8, so the file is Windows-1252.
      {"Windows-1252 that looks like UTF-8",
       "\xED\xA0\x80",
       {{U'í', 1}, {U'\u00A0', 1}, {U'€', 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Result result = run({"--json", "--lexical", write("text.txt", c.bytes)});
    const QJsonArray analyses = analysesOf(result);
    ASSERT_EQ(analyses.size(), 1);
    EXPECT_EQ(str(analyses[0]["pane"]), lexicalPane(c.findings));
    EXPECT_EQ(result.status, 1);
  }
}

TEST_F(checker, TurnsEveryLineEndIntoCrLfUnlessAskedToKeepThem) {
  struct Case {
    const char* label;
    QByteArray bytes;
    bool keepLineEnds;
    std::vector<Foreign> findings;
  };
  const Case cases[] = {
      {"LF", "#\n#\n#", false, {{'#', 1}, {'#', 2}, {'#', 3}}},
      // Each LF is then a foreign character, and no CR counts a line.
      {"LF kept", "#\n#\n#", true, {{'#', 1}, {'\n', 1}, {'#', 1}, {'\n', 1}, {'#', 1}}},
      {"lone CR",
       "##\r##\r##",
       false,
       {{'#', 1}, {'#', 1}, {'#', 2}, {'#', 2}, {'#', 3}, {'#', 3}}},
      // A lone CR kept hides the character after it.
      {"lone CR kept", "##\r##\r##", true, {{'#', 1}, {'#', 1}, {'#', 2}, {'#', 3}}},
      {"mixed", "#\r\n#\n#\r#\n\r#", false, {{'#', 1}, {'#', 2}, {'#', 3}, {'#', 4}, {'#', 6}}},
      {"CR LF kept", "#\r\n#", true, {{'#', 1}, {'#', 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QStringList args{"--json", "--lexical", write("text.txt", c.bytes)};
    if (c.keepLineEnds) args.prepend("--keep-line-ends");
    const QJsonArray analyses = analysesOf(run(args));
    ASSERT_EQ(analyses.size(), 1);
    EXPECT_EQ(str(analyses[0]["pane"]), lexicalPane(c.findings));
  }
}

TEST_F(checker, KeptLineEndsReachTheSyntacticAnalysisToo) {
  const QString name = write("lf.txt", "int a;\nint 2x;");
  struct Case {
    bool keepLineEnds;
    QJsonArray tokens;
    QJsonArray tokenLines;
    QString pane;
  };
  // Only the fourth token differs. As "int" it opens a declaration, and 2x is refused as a name;
  // as "\nint" it is no type word, so 2x goes unreported. The lines then stay at 1 because an LF
  // alone counts none.
  const Case cases[] = {
      {false,
       {"int", "a", ";", "int", "2x", ";"},
       {1, 1, 1, 2, 2, 2},
       "Error, Línea2Nombre de identificador invalido2x\r\n"},
      // The LF stays inside the token after it, so no declaration follows.
      {true, {"int", "a", ";", "\nint", "2x", ";"}, {1, 1, 1, 1, 1, 1}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keepLineEnds);
    QStringList args{"--json", "--tables", "--syntactic", name};
    if (c.keepLineEnds) args.prepend("--keep-line-ends");
    const QJsonArray analyses = analysesOf(run(args));
    ASSERT_EQ(analyses.size(), 1);
    const QJsonObject tables = analyses[0]["tables"].toObject();
    EXPECT_EQ(tables["tokens"].toArray(), c.tokens);
    EXPECT_EQ(tables["token_lines"].toArray(), c.tokenLines);
    EXPECT_EQ(str(analyses[0]["pane"]), c.pane);
  }
}

// Columns count from 1 and end_column is one past the last character: in "a = a + b;" the b is the
// ninth character, so the range is 9 to 10. The finding's text is its pane line without the CR LF.
// The handoff is 5, and "int a = 5;" gives five tokens.
TEST_F(checker, ReportsTheTypicalRequestAsJson) {
  const Result result = run({"--json", write("typical.txt", "int a = 5;\r\na = a + b;\r\n")});
  const QJsonObject expected{
      {"file", "typical.txt"},
      {"encoding", "utf-8"},
      {"line_ends", "crlf"},
      {"clean", false},
      {"analyses",
       QJsonArray{
           QJsonObject{{"analysis", "lexical"},
                       {"pane", kLexicalOk},
                       {"pane_visible", true},
                       {"dialogs", QJsonArray{}},
                       {"findings", QJsonArray{}}},
           QJsonObject{{"analysis", "syntactic"},
                       {"pane", "Asignación: Variable no declarada :b\r\n"},
                       {"pane_visible", true},
                       {"dialogs", correctionPrompt(1)},
                       {"handoff", 5},
                       {"findings", QJsonArray{QJsonObject{
                                        {"kind", "VM403"},
                                        {"name", "undeclared"},
                                        {"line", 2},
                                        {"column", 9},
                                        {"end_line", 2},
                                        {"end_column", 10},
                                        {"subject", "b"},
                                        {"text", "Asignación: Variable no declarada :b"}}}}}}},
      {"notes", QJsonArray{}}};
  // Fields beside "analyses" matter here, so the object is compared whole, and a new field in the
  // output fails until it is expected.
  const std::vector<QJsonObject> objects = jsonLines(result.out);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0], expected) << result.out.toStdString();
  EXPECT_EQ(result.status, 1);
}

// raw_tokens keeps the blanks and the empty strings between separators, 16 entries here; tokens
// drops both and has 8. Each list of lines runs parallel to its tokens: raw_tokens[11] is "float"
// and raw_lines[11] is 2.
TEST_F(checker, GivesTheTablesOfARunThatEndsAfterItsDeclarations) {
  const Result result =
      run({"--json", "--tables", "--syntactic", write("decl.txt", "int a = 5;\r\nfloat b;")});
  const QJsonArray analyses = analysesOf(result);
  ASSERT_EQ(analyses.size(), 1);
  const QJsonObject syntactic = analyses[0].toObject();
  EXPECT_EQ(str(syntactic["analysis"]), "syntactic");
  // isNull() is true for a JSON null but false for a missing key, so "handoff" has to be written
  // even when no statements follow.
  EXPECT_TRUE(syntactic["handoff"].isNull());
  EXPECT_EQ(str(syntactic["pane"]), "");
  const QJsonObject expected{
      {"raw_tokens", QJsonArray{"int", " ", "a", " ", "", "=", "", " ", "5", ";", "", "float", " ",
                                "b", ";", ""}},
      {"raw_lines", QJsonArray{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2}},
      {"tokens", QJsonArray{"int", "a", "=", "5", ";", "float", "b", ";"}},
      {"token_lines", QJsonArray{1, 1, 1, 1, 1, 2, 2, 2}},
      {"statement_tokens", QJsonArray{"int", "a", "=", "5", ";", "float", "b", ";"}},
      {"int", QJsonArray{"a"}},
      {"float", QJsonArray{"b"}},
      {"double", QJsonArray{}},
      {"char", QJsonArray{}},
      {"String", QJsonArray{}},
      {"all_names", QJsonArray{"a", "b"}}};
  EXPECT_EQ(syntactic["tables"].toObject(), expected);
  EXPECT_EQ(result.status, 0);
}

// Without a mode, the syntactic analysis runs only after a lexical check that passed. The same
// "int a;" ends with a visible pane by default and a hidden one under --syntactic, where no
// lexical check has shown it before.
TEST_F(checker, RunsTheAnalysesThatTheModeAsksFor) {
  const QString clean = write("clean.txt", "int a;");
  const QString foreign = write("foreign.txt", "int a;\r\n#");
  const QString empty = write("empty.txt", "");
  struct Case {
    QStringList args;
    QStringList analyses;
    bool lastPaneVisible;
  };
  const Case cases[] = {
      // The syntactic analysis follows in the window the lexical check left.
      {{clean}, {"lexical", "syntactic"}, true},
      {{foreign}, {"lexical"}, true},
      // An empty text does not open the way to the syntactic analysis.
      {{empty}, {"lexical"}, false},
      {{"--lexical", clean}, {"lexical"}, true},
      // Alone, it starts from a fresh window, whatever the alphabet says.
      {{"--syntactic", clean}, {"syntactic"}, false},
      {{"--syntactic", foreign}, {"syntactic"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const QJsonArray analyses = analysesOf(run(QStringList{"--json"} + c.args));
    QStringList names;
    for (const QJsonValue& a : analyses) names << str(a["analysis"]);
    EXPECT_EQ(names, c.analyses);
    ASSERT_FALSE(analyses.isEmpty());
    EXPECT_EQ(analyses.last()["pane_visible"].toBool(), c.lastPaneVisible);
    // contains() looks for the key and not its value, so a null handoff counts as present.
    for (const QJsonValue& a : analyses)
      EXPECT_EQ(a.toObject().contains("handoff"), str(a["analysis"]) == "syntactic");
  }
}

// The pane has a text but stays hidden, and the status is 1 although "findings" is empty: the
// Error box decides, not the number of findings.
TEST_F(checker, RefusesAnEmptyTextWithAnErrorBox) {
  const Result result = run({"--json", write("empty.txt", "")});
  const QJsonArray expected{
      QJsonObject{{"analysis", "lexical"},
                  {"pane", "No se pudo efectuar el Analisis Léxico "},
                  {"pane_visible", false},
                  {"dialogs", QJsonArray{dialog("Error", "No hay expresiones a evaluar", 0)}},
                  {"findings", QJsonArray{}}}};
  EXPECT_EQ(analysesOf(result), expected);
  EXPECT_EQ(result.status, 1);
}

// A single file gets no prefix. A lexical finding starts with a blank of its own, so its prefixed
// line shows two: "two.txt:  error 1". The pane's CR LF comes out as a bare LF.
TEST_F(checker, PrefixesEachLineWithTheFileNameWhenThereAreSeveral) {
  const QString one = write("one.txt", "int a;");
  // Two foreign characters on one line give two output lines, each with the prefix, and keep the
  // syntactic analysis from running.
  const QString two = write("two.txt", "a#b$");
  struct Case {
    QStringList args;
    QByteArray out;
  };
  const Case cases[] = {
      {{two}, " error 1: #..........Linea 1\n error 2: $..........Linea 1\n"},
      {{one, two},
       "one.txt: Análisis de Léxico Correcto\n"
       "one.txt: " SYNTACTIC_CLEAN "\n"
       "two.txt:  error 1: #..........Linea 1\n"
       "two.txt:  error 2: $..........Linea 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Result result = run(c.args);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.status, 1);
  }

  // JSON: one line per file, in argument order.
  const std::vector<QJsonObject> objects = jsonLines(run({"--json", two, one, two}).out);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(str(objects[0]["file"]), two);
  EXPECT_EQ(str(objects[1]["file"]), one);
  EXPECT_EQ(str(objects[2]["file"]), two);
  // The same file checked before and after another must give the same result, so nothing of one
  // analysis may carry over to the next.
  EXPECT_EQ(objects[0]["analyses"], objects[2]["analyses"]);
}

TEST_F(checker, ReadsStandardInputForDash) {
  // The bare LFs become CR LF as in a file. Were they kept, each would be a foreign character and
  // the lexical check would fail first.
  const QByteArray typical = "int a = 5;\na = a + b;\n";
  Result result = run({"-"}, typical);
  EXPECT_EQ(result.out, "Análisis de Léxico Correcto\nAsignación: Variable no declarada :b\n");
  EXPECT_EQ(result.status, 1);

  // Standard input counts as a file for the prefix, under the name "-", and its finding does not
  // stop the check of one.txt.
  result = run({"-", write("one.txt", "int a;")}, "#");
  EXPECT_EQ(result.out,
            "-:  error 1: #..........Linea 1\n"
            "one.txt: Análisis de Léxico Correcto\n"
            "one.txt: " SYNTACTIC_CLEAN "\n");

  // Standard input is decoded like a file: Windows-1252 here.
  const QJsonArray analyses = analysesOf(run({"--json", "--lexical", "-"}, "\xF1"));
  ASSERT_EQ(analyses.size(), 1);
  EXPECT_EQ(str(analyses[0]["pane"]), lexicalPane({{U'ñ', 1}}));
}

// The highest status wins, whatever the order of the files: 2 for one that cannot be read, then 1
// for an error, then 0. So {foreign, clean} gives 1 although the last file is clean, and {foreign,
// "missing.txt"} gives 2.
TEST_F(checker, ExitStatus) {
  const QString clean = write("clean.txt", "int a;\r\nfloat b = 1.5;");
  const QString foreign = write("foreign.txt", "int a;\r\n#");
  const QString statement = write("statement.txt", "int a;\r\na = b;");
  const QString repeated = write("repeated.txt", "int a;\r\nfloat a;");
  const QString empty = write("empty.txt", "");
  struct Case {
    QStringList args;
    int status;
  };
  const Case cases[] = {
      {{clean}, 0},
      {{"--json", "--tables", clean}, 0},
      {{foreign}, 1},
      {{statement}, 1},
      {{repeated}, 1},
      {{empty}, 1},
      {{clean, foreign}, 1},
      {{foreign, clean}, 1},
      {{"--lexical", statement}, 0},
      // The syntactic analysis alone does not look at the alphabet.
      {{"--syntactic", foreign}, 0},
      {{"--syntactic", statement}, 1},
      {{"--help"}, 0},
      {{"--version"}, 0},
      {{"missing.txt", clean}, 2},
      {{foreign, "missing.txt"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    EXPECT_EQ(run(c.args).status, c.status);
  }
}

// Each mistake on the command line is named in GNU's words, in Spanish, on
// standard error alone, with the pointer to --help, and ends with status 2.
TEST_F(checker, UsageErrorsSayWhatIsWrongInSpanish) {
  // An unreadable file gives status 2 as well, so this one exists and is clean: where a case names
  // it, the 2 comes from the command line.
  const QString clean = write("clean.txt", "int a;");
  struct Case {
    QStringList args;
    QByteArray said;  // the first line, after "velmaro-check: "
  };
  // One wrong option spoils the whole call: -hx is refused instead of showing the help for its h,
  // and --h is not completed to --help.
  const Case cases[] = {
      {{"--frobnicate", clean}, "opción no reconocida «--frobnicate»"},
      {{"--frobnicate=3", clean}, "opción no reconocida «--frobnicate=3»"},
      {{"--help-all"}, "opción no reconocida «--help-all»"},
      {{"--h", clean}, "opción no reconocida «--h»"},
      {{"-x", clean}, "opción no válida -- «x»"},
      {{"-hx"}, "opción no válida -- «x»"},
      {{"--json=yes", clean}, "la opción «--json» no admite ningún argumento"},
      {{clean, "--format"}, "la opción «--format» requiere un argumento"},
      // The file taken for the format's value: the format is what is wrong.
      {{"--format", "tarea.txt"},
       "formato desconocido «tarea.txt» en --format; los formatos son text, json, gcc, sarif, "
       "junit, github, csv y human"},
      {{"--format=xml", clean},
       "formato desconocido «xml» en --format; los formatos son text, json, gcc, sarif, junit, "
       "github, csv y human"},
      {{}, "falta el ARCHIVO que comprobar"},
      {{"--json"}, "falta el ARCHIVO que comprobar"},
      {{"--lexical", "--syntactic", clean},
       "--lexical, --syntactic y --all-analyses se excluyen entre sí"},
      {{"--all-analyses", "--syntactic", clean},
       "--lexical, --syntactic y --all-analyses se excluyen entre sí"},
      {{"--json", "--format=csv", clean}, "--json y --format=csv se excluyen entre sí"},
      {{"--tables", clean}, "--tables solo va con --json o --format=json"},
      {{"--format=gcc", "--tables", clean}, "--tables solo va con --json o --format=json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Result result = run(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, QByteArray());
    // The comparison is exact, so a call with two mistakes names one: with --format tarea.txt the
    // missing ARCHIVO goes unmentioned.
    EXPECT_EQ(result.err, "velmaro-check: " + c.said +
                              "\nPruebe «velmaro-check --help» para más información.\n");
  }
}

// Option values are read in any letter case where the ids are: the formats
// and the kinds' ids and names; a file after "--" may start with "-".
TEST_F(checker, OptionValuesInAnyLetterCase) {
  const QString statement = write("statement.txt", "int a;\r\na = b;");
  const Result gcc = run({"--format=GCC", statement});
  EXPECT_EQ(gcc.status, 1);
  EXPECT_EQ(gcc.out, run({"--format", "gcc", statement}).out);
  EXPECT_TRUE(gcc.out.startsWith("statement.txt:2:5: error: ")) << gcc.out.toStdString();
  // Asking for JSON twice is allowed; only a different format, such as csv in the usage test
  // above, conflicts with --json.
  EXPECT_EQ(run({"--json", "--format=JSON", statement}).out, run({"--json", statement}).out);
  // VM403 is the id and "undeclared" the name of the same kind, so each spelling reaches one
  // explanation.
  for (const char* asked : {"vm403", "Vm403", "UNDECLARED"})
    EXPECT_EQ(run({"--explain", asked}).out, run({"--explain=VM403"}).out) << asked;

  // Without the "--" before it, the leading dash would make this name read as options.
  write("-dash.txt", "int a;");
  const Result dashed = run({"--lexical", "--", "-dash.txt"});
  EXPECT_EQ(dashed.status, 0);
  EXPECT_EQ(dashed.out, "Análisis de Léxico Correcto\n");
}

// --explain alone lists every kind of finding and of note with its title
// (status 0, standard output); an id no kind has gets the same list on
// standard error (status 2).
TEST_F(checker, ExplainWithoutAKnownIdListsTheKinds) {
  const auto bytes = [](std::string_view s) { return QByteArray(s.data(), qsizetype(s.size())); };
  QByteArray list = "Tipos de hallazgo:\n";
  // The expected list comes from the tables in common/finding_kinds.h, in their order, so a new
  // kind needs no change here; only the headings and the layout are spelled out.
  for (const velmaro::KindInfo& kind : velmaro::findingKinds())
    list += "  " + bytes(kind.id) + ' ' + bytes(kind.name) + ": " + bytes(kind.title) + '\n';
  list += "Tipos de nota:\n";
  for (const velmaro::NoteInfo& note : velmaro::noteKinds())
    list += "  " + bytes(note.id) + ' ' + bytes(note.name) + ": " + bytes(note.title) + '\n';
  list += "Cada uno se explica con: velmaro-check --explain ID\n";
  // An empty value counts as no value, so "--explain=" is not an unknown id.
  for (const QStringList& args : {QStringList{"--explain"}, QStringList{"--explain="}}) {
    const Result bare = run(args);
    EXPECT_EQ(bare.status, 0);
    EXPECT_EQ(bare.out, list);
    EXPECT_EQ(bare.err, QByteArray());
  }
  const Result unknown = run({"--explain", "VM999"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, QByteArray());
  EXPECT_EQ(unknown.err, "velmaro-check: ningún tipo se llama «VM999»\n" + list);
}

// --help and --version speak Spanish, with nothing of the toolkit's English.
TEST_F(checker, HelpAndVersionAreSpanish) {
  const Result help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.startsWith("Uso: velmaro-check [OPCIÓN]... ARCHIVO...\n"))
      << help.out.toStdString();
  // Only fragments are compared, so the help can be reworded elsewhere, but their blanks and line
  // ends fix the column layout.
  for (const char* line :
       {"\nOpciones:\n", "  -h, --help            Muestra esta ayuda y termina.\n",
        "      --format=FORMATO  Formato: text|json|gcc|sarif|junit|github|csv|human; sin\n",
        "      --explain [ID]    Explica un tipo de hallazgo o de nota",
        "\nEstado de salida: 0 si ningún análisis mostró un cuadro «Error»", "man velmaro-check"})
    EXPECT_TRUE(help.out.contains(line)) << line;
  // Words of Qt's built-in English help, and its --help-all option, which must not show through.
  for (const char* english : {"Usage", "Options", "Displays", "Arguments", "--help-all"})
    EXPECT_FALSE(help.out.contains(english)) << english;
  EXPECT_EQ(run({"-h"}).out, help.out);
  // The limit is 80 characters, not bytes: "ó" takes two bytes in UTF-8 and would count double in
  // the undecoded line.
  for (const QByteArray& line : help.out.split('\n'))
    EXPECT_LE(QString::fromUtf8(line).size(), 80) << line.toStdString();

  const Result version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out,
            "velmaro-check " VELMARO_VERSION
            "\n"
            "Copyright (C) 2026 Equipo VELMARO.\n"
            "VELMARO aún no tiene una licencia publicada: los titulares del copyright se\n"
            "reservan todos los derechos que la ley no concede.\n");
  EXPECT_EQ(run({"-v"}).out, version.out);
}

TEST_F(checker, ReportsAFileThatCannotBeReadAndChecksTheOthers) {
  // Used twice: as the file that must still be checked, and as the path element that is no folder
  // in "clean.txt/x".
  const QString clean = write("clean.txt", "int a;");
  struct Case {
    QString name;
    QString reason;  // as the window's boxes say it
  };
  // Permission bits do not stop root, so the failures come from the paths.
  const Case cases[] = {
      {"missing.txt", "No existe el archivo o la carpeta"},
      {"clean.txt/x", "Un elemento de la ruta no es una carpeta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QString reason = c.reason;

    // The unreadable file keeps its place in the output, as an object with just "file" and
    // "error", and the reason goes to standard error as well.
    Result result = run({"--json", c.name, clean});
    EXPECT_EQ(result.status, 2);
    const std::vector<QJsonObject> objects = jsonLines(result.out);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0], (QJsonObject{{"file", c.name}, {"error", reason}}));
    EXPECT_EQ(str(objects[1]["file"]), clean);
    EXPECT_EQ(objects[1]["analyses"].toArray().size(), 2);
    EXPECT_TRUE(result.err.contains(c.name.toUtf8() + ": " + reason.toUtf8()))
        << result.err.toStdString();

    // In text form the failure shows on standard error only. clean.txt keeps its prefix though no
    // other file has output, because the files named count, not those read.
    result = run({c.name, clean});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out,
              "clean.txt: Análisis de Léxico Correcto\n"
              "clean.txt: " SYNTACTIC_CLEAN "\n");
    EXPECT_TRUE(result.err.contains(reason.toUtf8())) << result.err.toStdString();
  }
}

// Control characters show as Unicode control pictures: 0x01 as U+2401 and 0x1B as U+241B, which is
// 0x2400 plus the code, but 0x7F as U+2421. Sent raw, a sequence such as "\x1B[31m" would change
// the colour of a terminal.
TEST_F(checker, ShowsControlCharactersVisiblyInTextOutput) {
  struct Case {
    const char* label;
    QStringList options;
    QByteArray bytes;
    QByteArray out;  // empty: only the line count and the absence of raw controls are checked
  };
  const Case cases[] = {
      {"start of heading",
       {},
       "a\x01"
       "b",
       " error 1: ␁..........Linea 1\n"},
      {"escape", {}, "\x1B[31m", " error 1: ␛..........Linea 1\n"},
      {"delete", {}, "\x7F", " error 1: ␡..........Linea 1\n"},
      {"tab stays a tab", {}, "a\tb", " error 1: \t..........Linea 1\n"},
      {"kept LF", {"--keep-line-ends"}, "a\nb", " error 1: ␊..........Linea 1\n"},
      {"LF inside a token",
       {"--keep-line-ends", "--syntactic"},
       "int a;\nb = 1;",
       "Asignación: Variable no declarada ␊b\n"},
      {"C1 control from Windows-1252", {}, "\x81", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Result result = run(c.options + QStringList{write("text.txt", c.bytes)});
    if (!c.out.isEmpty()) {
      EXPECT_EQ(result.out, c.out);
    }
    // Each case has one finding and must give one line, so a kept LF may not break it in two.
    EXPECT_EQ(result.out.count('\n'), 1);
    // char may be signed, which would make UTF-8 bytes from 0x80 up negative and fail the
    // comparison with 0x20, hence the cast.
    for (char b : result.out)
      EXPECT_TRUE(static_cast<unsigned char>(b) >= 0x20 || b == '\n' || b == '\t')
          << "raw control byte " << int(b);
    // U+0081 is C2 81 in UTF-8, two bytes that the loop above lets pass, so the output is decoded
    // to look for the character itself.
    EXPECT_FALSE(QString::fromUtf8(result.out).contains(QChar(0x81)));
  }

  // JSON keeps the pane exactly as it is.
  const QJsonArray analyses = analysesOf(run({"--json", write("text.txt", "a\x01")}));
  ASSERT_EQ(analyses.size(), 1);
  EXPECT_EQ(str(analyses[0]["pane"]), lexicalPane({{U'\x01', 1}}));
}

// The whole text output of each example is compared, so a change to an example or to a message
// needs its lines here changed too.
TEST_F(checker, ExamplesGiveTheirFindings) {
  struct Case {
    const char* file;
    int status;
    QByteArray out;
  };
  const Case cases[] = {
      {"clean.txt", 0, "Análisis de Léxico Correcto\n" SYNTACTIC_CLEAN "\n"},
      {"lexical.txt", 1,
       " error 1: ñ..........Linea 1\n"
       " error 2: \t..........Linea 2\n"
       " error 3: '..........Linea 3\n"
       " error 4: '..........Linea 3\n"
       " error 5: #..........Linea 4\n"
       " error 6: ¿..........Linea 4\n"
       " error 7: á..........Linea 4\n"
       " error 8: ?..........Linea 4\n"},
      {"declarations.txt", 1,
       "Análisis de Léxico Correcto\n"
       "Error, Línea1Nombre de identificador invalido2x\n"
       "Error, Línea2Tipo asignado incorrectox\n"
       "Error, Línea2Error de sintaxisx\n"
       "Error, Línea3Longitud incorrecta (solo un caracter)xy\n"
       "Error, Línea4Debe de ir entre ' '  xyz\n"
       "Error, Línea5Debe de ir entre \" \"  hola\n"},
      {"repeated.txt", 1, "Análisis de Léxico Correcto\nError......3 variables repetidas :\n"},
      {"statements.txt", 1,
       "Análisis de Léxico Correcto\n"
       "Asignación: Variable no declarada :c\n"
       "Asignación: Variable no declarada )\n"
       "Asignación: Variable no declarada :zz\n"
       "Expresión Incorrecta:;\n"
       "Asignación: Variable no declarada :zz\n"
       "Expresión Incorrecta:;\n"
       "Asignación: Variable no declarada :;\n"
       "Expresión incorrecta...\n"},
      {"lf-line-ends.txt", 0, "Análisis de Léxico Correcto\n" SYNTACTIC_CLEAN "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Result result = runChecker({c.file}, VELMARO_EXAMPLES);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.status, c.status);
    // The examples hold CR LF, as the editor does; all but the one named for LF.
    const Result kept = runChecker({"--keep-line-ends", c.file}, VELMARO_EXAMPLES);
    // Kept LFs are foreign characters, so this example, clean once converted, gets lexical errors.
    // A text that already has CR LF gives the option nothing to change, and both outputs must be
    // equal.
    if (QByteArray(c.file) == "lf-line-ends.txt") {
      EXPECT_NE(kept.out, result.out);
    } else {
      EXPECT_EQ(kept.out, result.out);
    }
  }
}

}  // namespace
