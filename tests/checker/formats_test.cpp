// velmaro-check's output formats, folders and summaries: the real binary on
// real files. The consumers of each format (a SARIF validator, xmllint, Vim,
// a CSV reader) read them in consumers_test.sh.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/analyses.h"
#include "analysis/recorder.h"
#include "common/finding.h"
#include "common/json_writer.h"
#include "common/visible.h"
#include "tests/checker/process.h"
#include "tests/support/utf16.h"

namespace {

// Lower case, so that `ctest -R checker` selects these tests.
class checker_formats : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    file.write(bytes);
    return name;
  }

  Result run(const QStringList& args) { return runChecker(args, dir_.path()); }

  QTemporaryDir dir_;
};

QJsonObject parse(const QByteArray& line) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
  return doc.object();
}

// A record as the JSON output gives it, the kind by its id.
struct Record {
  std::string kind;
  int line, column, endLine, endColumn;
  QString subject;
  QString text;
};

std::vector<Record> recordsOf(const QJsonArray& findings) {
  std::vector<Record> records;
  for (const QJsonValue& f : findings) {
    records.push_back({f["kind"].toString().toStdString(), f["line"].toInt(), f["column"].toInt(),
                       f["end_line"].toInt(), f["end_column"].toInt(), f["subject"].toString(),
                       f["text"].toString()});
  }
  return records;
}

bool operator==(const Record& a, const Record& b) {
  return a.kind == b.kind && a.line == b.line && a.column == b.column && a.endLine == b.endLine &&
         a.endColumn == b.endColumn && a.subject == b.subject && a.text == b.text;
}

void PrintTo(const Record& r, std::ostream* os) {
  *os << r.kind << ' ' << r.line << ':' << r.column << '-' << r.endLine << ':' << r.endColumn
      << " \"" << r.subject.toStdString() << "\" " << r.text.toStdString();
}

TEST_F(checker_formats, JsonGivesEachFindingWithItsPlaceAndTheFileItsFacts) {
  struct Case {
    const char* label;
    QByteArray bytes;
    QStringList options;
    const char* encoding;
    const char* lineEnds;
    std::vector<Record> records;  // of the last analysis
  };
  const Case cases[] = {
      {"Windows-1252 with CR LF",
       "int a;\r\na = a \xF1 1;\r\n",
       {},
       "windows-1252",
       "crlf",
       {{"VM101", 2, 7, 2, 8, "ñ", " error 1: ñ..........Linea 2"}}},
      // The mark is no character of the text: columns count from after it.
      {"UTF-8 with a mark",
       "\xEF\xBB\xBF#",
       {},
       "utf-8-bom",
       "none",
       {{"VM101", 1, 1, 1, 2, "#", " error 1: #..........Linea 1"}}},
      // What cannot be UTF-16 is a U+FFFD that the lexical check reports.
      {"UTF-16 LE, a surrogate alone",
       QByteArrayLiteral("\xFF\xFEi\0n\0t\0 \0a\0;\0\r\0\n\0\x00\xD8"),
       {},
       "utf-16le",
       "crlf",
       {{"VM101", 2, 1, 2, 2, "\uFFFD", " error 1: \uFFFD..........Linea 2"}}},
      {"UTF-16 BE, an odd last byte",
       QByteArrayLiteral("\xFE\xFF\0a\0;\x41"),
       {},
       "utf-16be",
       "none",
       {{"VM101", 1, 3, 1, 4, "\uFFFD", " error 1: \uFFFD..........Linea 1"}}},
      {"CR alone",
       "int a;\ra = b;\r",
       {},
       "utf-8",
       "cr",
       {{"VM403", 2, 5, 2, 6, "b", "Asignación: Variable no declarada :b"}}},
      {"LF alone",
       "int a;\n\nint 2x;",
       {},
       "utf-8",
       "lf",
       {{"VM201", 3, 5, 3, 7, "2x", "Error, Línea3Nombre de identificador invalido2x"}}},
      {"mixed",
       "int a;\r\nint b;\nint a;\r",
       {},
       "utf-8",
       "mixed",
       {{"VM301", 3, 5, 3, 6, "a", "Error......3 variables repetidas :"}}},
      // Past the ";" the text ends: the record stands at the last token, empty.
      {"statements, to the end of the text",
       "int a;\r\na = (a + 2);\r\na = \xC3\xB1 + ;",
       {"--syntactic"},
       "utf-8",
       "crlf",
       {{"VM401", 2, 12, 2, 13, ";", "Expresión Incorrecta:;"},
        {"VM403", 3, 5, 3, 6, "ñ", "Asignación: Variable no declarada :ñ"},
        {"VM401", 3, 9, 3, 10, ";", "Expresión Incorrecta:;"},
        {"VM404", 3, 5, 3, 6, "ñ", "Asignación: Variable no declarada ñ"},
        {"VM403", 3, 9, 3, 10, ";", "Asignación: Variable no declarada :;"},
        {"VM402", 3, 9, 3, 9, "", "Expresión incorrecta..."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Result result =
        run(QStringList{"--json"} + c.options + QStringList{write("t.txt", c.bytes)});
    const QJsonObject file = parse(result.out);
    EXPECT_EQ(file["encoding"].toString(), c.encoding);
    EXPECT_EQ(file["line_ends"].toString(), c.lineEnds);
    EXPECT_FALSE(file["clean"].toBool());
    const QJsonArray analyses = file["analyses"].toArray();
    ASSERT_FALSE(analyses.isEmpty());
    EXPECT_EQ(recordsOf(analyses.last()["findings"].toArray()), c.records);
  }

  // The repeated name and where it was declared first.
  const QJsonObject file = parse(run({"--json", write("r.txt", "int a;\r\nfloat  a;")}).out);
  const QJsonValue repeated = file["analyses"][1]["findings"][0];
  EXPECT_EQ(repeated["name"].toString(), "repeated-names");
  EXPECT_EQ(repeated["subject"].toString(), "a");
  EXPECT_EQ(repeated["line"].toInt(), 2);
  EXPECT_EQ(repeated["column"].toInt(), 8);
  EXPECT_EQ(repeated["first_line"].toInt(), 1);
  EXPECT_EQ(repeated["first_column"].toInt(), 5);
}

// A correct program that an editor saved as "Unicode" (UTF-16 with its mark,
// either byte order) is the same program: no finding, and each format that
// names encodings names its own.
TEST_F(checker_formats, Utf16FilesAreTheirText) {
  QFile example(VELMARO_EXAMPLES "/clean.txt");
  ASSERT_TRUE(example.open(QIODevice::ReadOnly));
  const QByteArray program = example.readAll();
  const QString utf8 = write("utf8.txt", program);
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian);
    const char* const name = bigEndian ? "utf-16be" : "utf-16le";
    const QString utf16 =
        write("utf16.txt", velmaro::test::utf16(QString::fromUtf8(program), bigEndian));

    const Result text = run({utf16});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, run({utf8}).out);
    EXPECT_EQ(parse(run({"--json", utf16}).out)["encoding"].toString(), name);
    EXPECT_TRUE(run({"--format=csv", utf16}).out.contains(",utf-16" + QByteArray(name + 6)));
    EXPECT_TRUE(
        run({"--format=junit", utf16})
            .out.contains("<property name=\"encoding\" value=\"" + QByteArray(name) + "\""));
    const QJsonValue artifact =
        QJsonDocument::fromJson(run({"--format=sarif", utf16}).out)["runs"][0]["artifacts"][0];
    EXPECT_EQ(artifact["encoding"].toString(), name);
    EXPECT_EQ(artifact["properties"]["encoding"].toString(), name);
  }
}

TEST_F(checker_formats, GccAndGithubLinesCarryThePlaceAndTheKind) {
  const QString name = write("a,b: c%.txt", "int a;\r\nb = a;\r\n%");
  struct Case {
    QString format;
    QByteArray out;
  };
  // The "%" is a statement without an operator: a note after each run's findings.
  const QByteArray gccNote = "a,b: c%.txt:3:1: note: Instrucción sin operador [VM904]\n";
  const QByteArray githubNote =
      "::notice file=a%2Cb%3A c%25.txt,line=3,col=1,endLine=3,endColumn=2,title=VM904::"
      "Instrucción sin operador\n";
  const Case cases[] = {
      {"gcc", "a,b: c%.txt:2:1: error: Asignación: Variable no declarada b [VM404]\n" + gccNote +
                  "a,b: c%.txt:3:1: error:  error 1: %..........Linea 3 [VM101]\n" + gccNote},
      // The workflow commands' escaping: "%" always, ":" and "," in properties.
      {"github",
       "::error file=a%2Cb%3A c%25.txt,line=2,col=1,endLine=2,endColumn=2,title=VM404::"
       "Asignación: Variable no declarada b\n" +
           githubNote +
           "::error file=a%2Cb%3A c%25.txt,line=3,col=1,endLine=3,endColumn=2,title=VM101::"
           " error 1: %25..........Linea 3\n" +
           githubNote},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.toStdString());
    // The syntactic analysis alone for the first finding, the lexical for the second.
    Result result = run({"--format=" + c.format, "--syntactic", name});
    Result lexical = run({"--format=" + c.format, "--lexical", name});
    EXPECT_EQ(result.out + lexical.out, c.out);
    EXPECT_EQ(result.status, 1);
  }

  // A control character in a finding is shown, never sent raw.
  const Result gcc = run({"--format=gcc", write("c.txt", "a\x1B")});
  EXPECT_EQ(gcc.out,
            "c.txt:1:2: error:  error 1: ␛..........Linea 1 [VM101]\n"
            "c.txt:1:1: note: El texto no tiene declaraciones ni instrucciones [VM901]\n");
}

TEST_F(checker_formats, FoldersGiveTheirDocumentsSortedAndSkipHiddenOnes) {
  write("b.txt", "int a;");
  write("A.TXT", "#");
  write("c.Doc", "int a;");
  write("notes.md", "#");
  write(".hidden.txt", "#");
  write(".hidden/x.txt", "#");
  write("sub/z.txt", "int a;");
  write("sub/a.txt", "#");
  ASSERT_TRUE(QFile::link(dir_.filePath("missing"), dir_.filePath("broken.txt")));
  // Sorted as text, as the open dialog sorts: U+1F600 before U+FF01, whose
  // UTF-8 bytes sort the other way round; "Z" before "a", as in bytes.
  write(QString::fromUtf8("texto/\xEF\xBC\x81.txt"), "int a;");
  write(QString::fromUtf8("texto/\xF0\x9F\x98\x80.txt"), "int a;");
  write("texto/a.txt", "int a;");
  write("texto/Z.txt", "#");
  struct Case {
    QStringList args;
    QStringList files;
  };
  const Case cases[] = {
      {{"."}, {"./A.TXT", "./b.txt", "./broken.txt", "./c.Doc"}},
      {{"--recursive", "./"},
       {"./A.TXT", "./b.txt", "./broken.txt", "./c.Doc", "./sub/a.txt", "./sub/z.txt",
        "./texto/Z.txt", "./texto/a.txt", QString::fromUtf8("./texto/\xF0\x9F\x98\x80.txt"),
        QString::fromUtf8("./texto/\xEF\xBC\x81.txt")}},
      {{"sub", "b.txt"}, {"sub/a.txt", "sub/z.txt", "b.txt"}},
      {{"texto"},
       {"texto/Z.txt", "texto/a.txt", QString::fromUtf8("texto/\xF0\x9F\x98\x80.txt"),
        QString::fromUtf8("texto/\xEF\xBC\x81.txt")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Result result = run(QStringList{"--json"} + c.args);
    QStringList files;
    for (const QByteArray& line : result.out.split('\n'))
      if (!line.isEmpty()) files << parse(line)["file"].toString();
    EXPECT_EQ(files, c.files);
    // The broken link is reported, and the rest is checked all the same.
    EXPECT_EQ(result.status, c.files.contains("./broken.txt") ? 2 : 1);
  }

  // Text output names the file on each line of a folder's files.
  const Result folder = run({"--lexical", "sub"});
  EXPECT_EQ(folder.out,
            "sub/a.txt:  error 1: #..........Linea 1\n"
            "sub/z.txt: Análisis de Léxico Correcto\n");

  // Names whose first eight bytes are the same sort by the rest, in
  // whatever order they were made and the folder lists them.
  QStringList sorted;
  for (const char* end : {"", "0", "01", "1", "10", "2", "A", "a", "a0", "b", "z"})
    sorted << QStringLiteral("mismos/entrega_%1.txt").arg(end);
  for (const int i : {7, 2, 10, 0, 5, 9, 1, 8, 3, 6, 4}) write(sorted[i], "int a;");
  const Result same = run({"--lexical", "mismos"});
  QStringList files;
  for (const QByteArray& line : same.out.split('\n'))
    if (!line.isEmpty()) files << QString::fromUtf8(line.left(line.indexOf(':')));
  EXPECT_EQ(files, sorted);
}

TEST_F(checker_formats, AllAnalysesRunTheSyntacticAnalysisAfterForeignCharacters) {
  const QString name = write("char.txt", "char c = 'x';\r\nc = d;");
  const Result both = run({name});
  EXPECT_EQ(both.out,
            " error 1: '..........Linea 1\n"
            " error 2: '..........Linea 1\n");
  const Result all = run({"--all-analyses", name});
  EXPECT_EQ(all.out,
            " error 1: '..........Linea 1\n"
            " error 2: '..........Linea 1\n"
            "Asignación: Variable no declarada :'x'\n"
            "Asignación: Variable no declarada :d\n");
  EXPECT_EQ(all.status, 1);
}

TEST_F(checker_formats, SummaryCountsTheFilesOnStandardError) {
  const QString clean = write("clean.txt", "int a;");
  const QString foreign = write("foreign.txt", "#");
  struct Case {
    QStringList args;
    QByteArray err;
  };
  const Case cases[] = {
      {{clean}, "velmaro-check: 1 archivo: 1 sin hallazgos, 0 con hallazgos, 0 ilegibles\n"},
      {{clean, foreign, "missing.txt", "--format=csv"},
       "velmaro-check: missing.txt: No existe el archivo o la carpeta\n"
       "velmaro-check: 3 archivos: 1 sin hallazgos, 1 con hallazgos, 1 ilegible\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    EXPECT_EQ(run(QStringList{"--summary"} + c.args).err, c.err);
  }
}

TEST_F(checker_formats, ExplainsEveryKind) {
  const auto explains = [&](const auto& kind) {
    SCOPED_TRACE(std::string(kind.id));
    for (const QString& asked : {QString::fromUtf8(kind.id.data(), kind.id.size()).toLower(),
                                 QString::fromUtf8(kind.name.data(), kind.name.size())}) {
      const Result result = run({"--explain", asked});
      EXPECT_EQ(result.status, 0);
      const std::string out = result.out.toStdString();
      EXPECT_EQ(out.substr(0, out.find('\n')), std::string(kind.id) + " " + std::string(kind.name) +
                                                   ": " + std::string(kind.title));
      EXPECT_NE(out.find(velmaro::explanationFor(kind, velmaro::Reader::Checker)),
                std::string::npos);
    }
  };
  for (const velmaro::KindInfo& kind : velmaro::findingKinds()) explains(kind);
  for (const velmaro::NoteInfo& note : velmaro::noteKinds()) explains(note);
  EXPECT_TRUE(run({"--explain", "VM999"}).err.contains("VM999"));
}

// The notes of a text with no program and of one with every other kind of
// note in it, through each machine format; the text output and the exit
// status are as without them.
TEST_F(checker_formats, NotesInEveryMachineFormat) {
  const QString prose = write("notas/prosa.txt", "Profe no pude hacer la tarea\r\n");
  const QString notes = write("notas/varias.txt", "int a;\r\na; string t; // nada\r\n");
  struct Note {
    const char* id;
    int line, column, endLine, endColumn;
    const char* subject;
  };
  const std::vector<std::vector<Note>> expected{
      {{"VM901", 1, 1, 1, 6, "Profe"}},
      {{"VM904", 2, 1, 2, 3, "a;"}, {"VM902", 2, 4, 2, 10, "string"}, {"VM903", 2, 14, 2, 16, "//"}}};
  const auto title = [](const char* id) {
    return QString::fromUtf8(velmaro::noteById(id)->title.data(),
                             qsizetype(velmaro::noteById(id)->title.size()));
  };

  const Result json = run({"--json", prose, notes});
  EXPECT_EQ(json.status, 1);  // the comment's slashes, as operators, give findings
  const QList<QByteArray> files = json.out.trimmed().split('\n');
  ASSERT_EQ(files.size(), 2);
  for (std::size_t f = 0; f < expected.size(); ++f) {
    const QJsonArray got = parse(files[qsizetype(f)])["notes"].toArray();
    ASSERT_EQ(got.size(), qsizetype(expected[f].size())) << files[qsizetype(f)].toStdString();
    for (std::size_t k = 0; k < expected[f].size(); ++k) {
      const Note& n = expected[f][k];
      const QJsonObject o = got[qsizetype(k)].toObject();
      EXPECT_EQ(o, (QJsonObject{{"id", n.id},
                                {"name", QString::fromUtf8(velmaro::noteById(n.id)->name.data())},
                                {"line", n.line},
                                {"column", n.column},
                                {"end_line", n.endLine},
                                {"end_column", n.endColumn},
                                {"subject", n.subject},
                                {"title", title(n.id)}}));
    }
  }
  // A note alone leaves the file clean and the status 0.
  const Result alone = run({"--json", prose});
  EXPECT_EQ(alone.status, 0);
  EXPECT_TRUE(parse(alone.out)["clean"].toBool());

  QByteArray gcc;
  for (std::size_t f = 0; f < expected.size(); ++f)
    for (const Note& n : expected[f])
      gcc += QStringLiteral("%1:%2:%3: note: %4 [%5]\n")
                 .arg(f == 0 ? prose : notes)
                 .arg(n.line)
                 .arg(n.column)
                 .arg(title(n.id), n.id)
                 .toUtf8();
  QByteArray gccNotes;
  for (const QByteArray& line : run({"--format=gcc", prose, notes}).out.split('\n'))
    if (line.contains(": note: ")) gccNotes += line + '\n';
  EXPECT_EQ(gccNotes, gcc);

  const QByteArray github = run({"--format=github", notes}).out;
  EXPECT_TRUE(github.contains(
      "::notice file=notas/varias.txt,line=2,col=4,endLine=2,endColumn=10,title=VM902::" +
      title("VM902").toUtf8() + "\n"))
      << github.toStdString();

  // SARIF: each note a result of level note whose rule is the note's kind.
  const QJsonObject sarif = parse(run({"--format=sarif", prose, notes}).out)["runs"][0].toObject();
  const QJsonArray rules = sarif["tool"]["driver"]["rules"].toArray();
  QStringList sarifNotes;
  for (const QJsonValue r : sarif["results"].toArray()) {
    if (r["level"] != "note") continue;
    const QJsonValue rule = rules[r["ruleIndex"].toInt()];
    EXPECT_EQ(rule["id"], r["ruleId"]);
    EXPECT_EQ(rule["defaultConfiguration"]["level"], "note");
    EXPECT_EQ(r["message"]["text"].toString(), title(r["ruleId"].toString().toUtf8().constData()));
    const QJsonValue region = r["locations"][0]["physicalLocation"]["region"];
    sarifNotes << QStringLiteral("%1 %2:%3-%4:%5")
                      .arg(r["ruleId"].toString())
                      .arg(region["startLine"].toInt())
                      .arg(region["startColumn"].toInt())
                      .arg(region["endLine"].toInt())
                      .arg(region["endColumn"].toInt());
  }
  EXPECT_EQ(sarifNotes, (QStringList{"VM901 1:1-1:6", "VM904 2:1-2:3", "VM902 2:4-2:10",
                                     "VM903 2:14-2:16"}));

  const QByteArray junit = run({"--format=junit", notes}).out;
  EXPECT_TRUE(junit.contains("<property name=\"note\" value=\"2:14: " + title("VM903").toUtf8() +
                             " [VM903]\"/>"))
      << junit.toStdString();

  // The pane text knows no notes.
  EXPECT_EQ(run({"--lexical", prose}).out, "Análisis de Léxico Correcto\n");
}

TEST_F(checker_formats, JsonIsAnAliasOfItsFormat) {
  const QString clean = write("clean.txt", "int a;");
  EXPECT_EQ(run({"--json", "--format=json", clean}).out, run({"--format=json", clean}).out);
  EXPECT_EQ(run({"--json", clean}).out, run({"--format=json", clean}).out);
}

// Strings without invisible controls: the same text as Qt's writer gives.
TEST(checker_json_text, WritesStringsAsQtDoes) {
  const char* const cases[] = {
      "",
      "plain",
      "Asignación: Variable no declarada :b",
      "\xE2\x82\xAC\xF0\x9F\x98\x80",
      "\x7F",
      "\xC2\xA0\xC2\xBF\xE2\x80\x9C\xEF\xBC\x81 \xD8\xA8",  // leads shared with controls
      "quote \" and \\ backslash",
      "tab\tCR\r\nLF\x01\x08\x0C\x1F",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    std::string ours;
    velmaro::json::appendString(ours, c);
    const QByteArray qt =
        QJsonDocument(QJsonArray{QString::fromUtf8(c)}).toJson(QJsonDocument::Compact);
    EXPECT_EQ(ours, qt.mid(1, qt.size() - 2).toStdString());
  }
  // Slices of a big string join up to the whole.
  std::string big(3 << 20, 'a');
  for (std::size_t i = 0; i < big.size(); i += 1000) big.replace(i, 3, "\xC3\xB1\n");
  std::string ours;
  velmaro::json::appendString(ours, big);
  const QByteArray qt =
      QJsonDocument(QJsonArray{QString::fromStdString(big)}).toJson(QJsonDocument::Compact);
  EXPECT_EQ(ours, qt.mid(1, qt.size() - 2).toStdString());
}

// The characters that a terminal or a viewer acts on unseen are escaped in
// Qt's style, and parse to the same string; broken and overlong forms are
// copied as they are. The eight-at-a-time scan is held to the plain form at
// every offset of an ASCII run.
TEST(checker_json_text, EscapesTheInvisibleControls) {
  struct Case {
    const char* utf8;
    const char* json;
  };
  const Case cases[] = {
      {"\xC2\x9B[31m", "\\u009b[31m"},
      {"a\xC2\x80\xC2\x85\xC2\x9F", "a\\u0080\\u0085\\u009f"},
      {"\xE2\x80\xAEtxt.exe", "\\u202etxt.exe"},
      {"\xE2\x80\xA8\xE2\x80\xA9", "\\u2028\\u2029"},
      {"\xE2\x81\xA6\xE2\x81\xA9\xE2\x80\xAA", "\\u2066\\u2069\\u202a"},
      {"\xC2\xA0\xE2\x80\xA7\xE2\x81\xAA", "\xC2\xA0\xE2\x80\xA7\xE2\x81\xAA"},  // beside them
      {"\xC2\"\xE2\x80", "\xC2\\\"\xE2\x80"},                                    // cut short
      {"\xE0\x82\x9B", "\xE0\x82\x9B"},                                          // overlong
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::string ours, plain;
    velmaro::json::appendStringContent(ours, c.utf8);
    velmaro::json::appendStringContentPlain(plain, c.utf8);
    EXPECT_EQ(ours, c.json);
    EXPECT_EQ(plain, c.json);
  }
  std::vector<std::string> controls;
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (!velmaro::isInvisibleControl(c)) continue;
    std::string utf8;
    if (c < 0x800) {
      utf8 = {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
    } else {
      utf8 = {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
    }
    controls.push_back(utf8);
  }
  ASSERT_GT(controls.size(), 40u);
  for (const std::string& control : controls) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
      const std::string text = std::string(offset, 'a') + control + "b\xC3\xB1" + control;
      std::string ours, plain;
      velmaro::json::appendString(ours, text);
      plain += '"';
      velmaro::json::appendStringContentPlain(plain, text);
      plain += '"';
      ASSERT_EQ(ours, plain) << offset;
      EXPECT_EQ(ours.find(control), std::string::npos) << offset;
      const QJsonDocument back =
          QJsonDocument::fromJson(QByteArray::fromStdString("[" + ours + "]"));
      ASSERT_EQ(back[0].toString().toStdString(), text) << offset;
    }
  }
}

// The writer's commas and brackets: nested objects and arrays, values of
// every kind, and a value written in a part of its own after others.
TEST(checker_json_text, WriterPutsTheCommasBetween) {
  using velmaro::json::Writer;
  struct Case {
    void (*write)(Writer&);
    const char* json;
  };
  const Case cases[] = {
      {[](Writer& w) { w.object().endObject(); }, "{}"},
      {[](Writer& w) { w.array().endArray(); }, "[]"},
      {[](Writer& w) { w.array().number(0).string("a\"").boolean(true).null().endArray(); },
       "[0,\"a\\\"\",true,null]"},
      {[](Writer& w) {
         w.object().member("a", "x").member("b", std::uint64_t(18446744073709551615u));
         w.key("c").array().object().endObject().array().endArray().endArray();
         w.key("d").object().key("e").boolean(false).endObject().endObject();
       },
       "{\"a\":\"x\",\"b\":18446744073709551615,\"c\":[{},[]],\"d\":{\"e\":false}}"},
      {[](Writer& w) { w.object().key("r").raw("[1,2]").member("s", "").endObject(); },
       "{\"r\":[1,2],\"s\":\"\"}"},
  };
  for (const Case& c : cases) {
    std::string out;
    Writer w(out);
    c.write(w);
    EXPECT_EQ(out, c.json);
    const QJsonDocument back = QJsonDocument::fromJson(QByteArray::fromStdString(out));
    EXPECT_FALSE(back.isNull()) << out;
  }
  std::string parts = "[1";
  Writer(parts, true).object().member("k", 2).endObject();
  Writer(parts, true).string("z");
  EXPECT_EQ(parts + "]", "[1,{\"k\":2},\"z\"]");
}

// The tables, the boxes and the hand-off are written as the tokens come, in
// the bytes of Qt's writer: the analysis' members from "dialogs" on are what
// Qt writes for the same objects, with the tables that the analysis leaves.
TEST_F(checker_formats, JsonTablesAreWhatQtWritesForThem) {
  const auto toJson = [](const velmaro::Table& table) {
    QJsonArray array;
    for (const std::string& entry : table.entries()) array.append(QString::fromStdString(entry));
    return array;
  };
  const auto lines = [](const std::vector<std::size_t>& numbers) {
    QJsonArray array;
    for (std::size_t n : numbers) array.append(qint64(n));
    return array;
  };
  const QByteArray texts[] = {
      // The declarations run out: the closing phase merges the names.
      "int a = 5, \"q\\\";\r\nfloat b\t;\r\nchar c = \x01\x1f;\r\nString s;\r\nint a;\r\n"
      "double d, e;\r\n",
      // A statement takes the run over.
      "int a;\r\na = b + \"x\\y\" \xC3\xB1;\r\n  a = ;",
      "",
  };
  for (const QByteArray& text : texts) {
    SCOPED_TRACE(text.toStdString());
    velmaro::Recorder window;
    velmaro::AnalysisTables tables;
    velmaro::syntacticAnalysis({text.constData(), std::size_t(text.size())}, window, &tables);
    QJsonObject t{
        {"raw_tokens", toJson(tables.rawTokens)},    {"raw_lines", lines(tables.rawLines)},
        {"tokens", toJson(tables.tokens)},           {"token_lines", lines(tables.tokenLines)},
        {"statement_tokens", toJson(tables.tokens)}, {"all_names", toJson(tables.allNames)}};
    for (std::size_t i = 0; i < velmaro::kTypeCount; ++i)
      t.insert(QString::fromUtf8(velmaro::kTypeKeywords[i].data()), toJson(tables.names[i]));
    const QByteArray out =
        run({"--json", "--tables", "--syntactic", write("t.txt", text)}).out.trimmed();
    const QJsonObject analysis = parse(out)["analyses"][0].toObject();
    const QJsonObject end{{"dialogs", analysis["dialogs"]},
                          {"handoff", analysis["handoff"]},
                          {"pane_visible", analysis["pane_visible"]},
                          {"tables", t}};
    const QByteArray qt = QJsonDocument(end).toJson(QJsonDocument::Compact);
    EXPECT_TRUE(out.contains("\"," + qt.mid(1, qt.size() - 2) + "}],\"notes\":"))
        << out.toStdString() << "\n"
        << qt.toStdString();
  }
}

// Text that a terminal or a viewer would act on travels escaped in JSON and
// SARIF, and reads back as it was.
TEST_F(checker_formats, JsonAndSarifEscapeTheInvisibleControls) {
  const QByteArray controls[] = {"\xC2\x9B", "\xC2\x85", "\xE2\x80\xAE", "\xE2\x80\xA8",
                                 "\xE2\x81\xA6"};
  QByteArray text = "int a;\r\na = a";
  for (const QByteArray& c : controls) text += " + b" + c;
  const QString name = write("c.txt", text + ";\r\n");
  for (const char* format : {"--format=json", "--format=sarif"}) {
    SCOPED_TRACE(format);
    const Result result = run({format, "--all-analyses", name});
    for (const QByteArray& c : controls) EXPECT_FALSE(result.out.contains(c)) << c.toHex().data();
    EXPECT_TRUE(result.out.contains("\\u009b") && result.out.contains("\\u202e"));
    const QJsonObject doc = parse(result.out.trimmed());
    QStringList texts;
    if (doc.contains("runs")) {
      for (const QJsonValue& r : doc["runs"][0]["results"].toArray())
        texts << r["message"]["text"].toString();
    } else {
      for (const QJsonValue& a : doc["analyses"].toArray()) {
        texts << a["pane"].toString();
        for (const QJsonValue& f : a["findings"].toArray())
          texts << f["subject"].toString() << f["text"].toString();
      }
    }
    const QString all = texts.join('\n');
    for (const QByteArray& c : controls)
      EXPECT_TRUE(all.contains(QString::fromUtf8(c))) << c.toHex().data();
  }
}

// The first declaration's place and length in SARIF's related location:
// the repeat is longer on its line, not in its name.
TEST_F(checker_formats, SarifRelatesARepeatToItsFirstDeclaration) {
  const QJsonObject log =
      parse(run({"--format=sarif", write("r.txt", "int a;\r\n  int a;\r\n")}).out.trimmed());
  const QJsonValue result = log["runs"][0]["results"][0];
  const auto region = [](const QJsonValue& location) {
    const QJsonValue r = location["physicalLocation"]["region"];
    return std::vector<int>{r["startLine"].toInt(), r["startColumn"].toInt(), r["endLine"].toInt(),
                            r["endColumn"].toInt()};
  };
  EXPECT_EQ(result["ruleId"].toString(), "VM301");
  EXPECT_EQ(region(result["locations"][0]), (std::vector<int>{2, 7, 2, 8}));
  EXPECT_EQ(region(result["relatedLocations"][0]), (std::vector<int>{1, 5, 1, 6}));
}

TEST_F(checker_formats, JunitCountsTheFindingsOfAFailure) {
  struct Case {
    QByteArray text;
    const char* message;
  };
  const Case cases[] = {
      {"", "0 hallazgos"},  // the box for an empty text, with no finding
      {"#", "1 hallazgo"},
      {"##", "2 hallazgos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Result result = run({"--format=junit", write("t.txt", c.text)});
    EXPECT_TRUE(result.out.contains(QByteArray("<failure message=\"") + c.message + "\""))
        << result.out.toStdString();
  }
}

// A spreadsheet takes no cell for a formula, and GitHub Actions no line for
// a workflow command: the names that would start either are shown so that
// they cannot, and a CSV reader reads the quote mark as part of the cell.
TEST_F(checker_formats, NamesThatWouldStartAFormulaOrAWorkflowCommand) {
  struct Case {
    const char* name;
    const char* cell;  // as the CSV gives it
    const char* line;  // the name as it starts a text or gcc line
  };
  const Case cases[] = {
      {"=cmd|calc.txt", "\"'=cmd|calc.txt\"", "=cmd|calc.txt"},
      {"+cmd.txt", "\"'+cmd.txt\"", "+cmd.txt"},
      {"-x.txt", "\"'-x.txt\"", "-x.txt"},
      {"@SUM(A1).txt", "\"'@SUM(A1).txt\"", "@SUM(A1).txt"},
      {"=a,\"b\".txt", "\"'=a,\"\"b\"\".txt\"", "=a,\"b\".txt"},
      {"::error file=a.txt,line=1::forged", "\"::error file=a.txt,line=1::forged\"",
       "./::error file=a.txt,line=1::forged"},
      {"::warning::w.txt", "\"::warning::w.txt\"", "./::warning::w.txt"},
      {" \xC2\xA0::notice::n.txt", "\" \xC2\xA0::notice::n.txt\"", "./ \xC2\xA0::notice::n.txt"},
      {"a::b.txt", "a::b.txt", "a::b.txt"},
      {"plain.txt", "plain.txt", "plain.txt"},
  };
  const QString other = write("other.txt", "int a;");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written past Qt, which takes a name that starts with ":" for a resource.
    const QString name = QString::fromUtf8(c.name);
    const QByteArray path = QFile::encodeName(dir_.filePath("x")).chopped(1) + c.name;
    std::FILE* file = std::fopen(path.constData(), "wb");
    ASSERT_TRUE(file && std::fputs("#", file) >= 0 && std::fclose(file) == 0) << path.data();
    const Result csv = run({"--format=csv", "--", name});
    EXPECT_EQ(csv.out.split('\n').value(1),
              "," + QByteArray(c.cell) +
                  ",utf-8,none,1,no,,1,1,con hallazgos,1,VM101, error 1: #..........Linea 1\r");
    EXPECT_EQ(run({"--format=gcc", "--", name}).out,
              QByteArray(c.line) + ":1:1: error:  error 1: #..........Linea 1 [VM101]\n" + c.line +
                  ":1:1: note: El texto no tiene declaraciones ni instrucciones [VM901]\n");
    EXPECT_EQ(run({"--lexical", "--", name, other}).out,
              QByteArray(c.line) + ":  error 1: #..........Linea 1\n" +
                  "other.txt: Análisis de Léxico Correcto\n");
    std::remove(path.constData());
  }
}

}  // namespace
