// velmaro-check on hostile input: binary and broken files, huge files, paths
// that cannot be read, and characters that are hard to show. The real binary
// on real files in a temporary folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <string>

#include "document/document.h"
#include "tests/checker/process.h"

namespace {

// Lower case, so that `ctest -R checker` selects these tests.
class checker_failures : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size());
    return name;
  }

  Result run(const QStringList& args) { return runChecker(args, dir_.path(), {}, 180000); }

  // The analyses of a --json run of one file.
  QJsonArray analyses(const QStringList& args) {
    const Result result = run(args);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(result.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << result.out.left(500).toStdString();
    return doc.object()["analyses"].toArray();
  }

  QTemporaryDir dir_;
};

QString paneOf(const QJsonValue& analysis) {
  return analysis["pane"].toString();
}

// The lexical pane of a text, worked out character by character: every
// character outside the 80 symbols is a finding, a CR counts a line and the
// character after it is not looked at.
QString lexicalPane(const QString& text) {
  static const QString kAlphabet =
      "*+,-./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz=[]_{}()\r ;\"";
  const QList<uint> chars = text.toUcs4();
  QString pane;
  int errors = 0, line = 1;
  for (qsizetype i = 0; i < chars.size(); ++i) {
    // Not QString::fromUcs4, which takes a leading U+FEFF for a byte-order mark.
    const QString c = QStringView(QChar::fromUcs4(chars[i])).toString();
    if (c == "\r") ++line, ++i;
    if (!kAlphabet.contains(c))
      pane += " error " + QString::number(++errors) + ": " + c + "..........Linea " +
              QString::number(line) + "\r\n";
  }
  return pane;
}

QString withCrLf(QString text) {
  text.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
  return text;
}

TEST_F(checker_failures, BinaryAndBrokenFilesGiveFindingsNotTrouble) {
  QByteArray random(64 * 1024, '\0');
  QRandomGenerator generator(4);  // fixed seed: the same bytes every run
  for (char& b : random) b = char(generator.bounded(256));
  struct Case {
    const char* label;
    QByteArray bytes;
    QString text;  // what the file reads as
  };
  const Case cases[] = {
      // NUL is a character like any other; it cuts nothing short.
      {"NUL bytes", QByteArray("int a;\0\0b\0", 10), QString::fromUtf8("int a;\0\0b\0", 10)},
      {"random bytes read as Windows-1252", random, QStringDecoder("windows-1252")(random)},
      // A bad sequence without a mark means Windows-1252: each byte a character.
      {"cut-short UTF-8 without mark", "int a\xC3;", QString::fromUtf8("int aÃ;")},
      {"overlong encoding", "\xC0\xAF", QString::fromUtf8("À¯")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QJsonArray result = analyses({"--json", "--lexical", write("bytes.bin", c.bytes)});
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(paneOf(result[0]), lexicalPane(withCrLf(c.text)));
  }

  // The syntactic analysis keeps NUL inside its tokens.
  const QJsonArray syntactic = analyses(
      {"--json", "--tables", "--syntactic", write("nul.txt", QByteArray("int a;\0 = 1;", 12))});
  ASSERT_EQ(syntactic.size(), 1);
  EXPECT_EQ(syntactic[0]["tables"]["tokens"].toArray(),
            (QJsonArray{"int", "a", ";", QString(QChar(0)), "=", "1", ";"}));
  EXPECT_EQ(paneOf(syntactic[0]),
            "Asignación: Variable no declarada " + QString(QChar(0)) + "\r\n");
  // Behind a byte-order mark a second one is a character of the first token,
  // also in the tables: that token is no keyword. It travels escaped, as an
  // invisible mark, which Qt's own JSON reader would drop at the start of a
  // string if raw: the tokens are read as bytes.
  const QStringList marks{"--json", "--tables", "--syntactic",
                          write("marks.txt", "\xEF\xBB\xBF\xEF\xBB\xBFint a;")};
  const QJsonArray marked = analyses(marks);
  ASSERT_EQ(marked.size(), 1);
  EXPECT_EQ(marked[0]["tables"]["int"].toArray(), QJsonArray());
  EXPECT_EQ(marked[0]["handoff"], 0);
  const QByteArray out = run(marks).out;
  EXPECT_TRUE(out.contains(R"("raw_tokens":["\ufeffint"," ","a",";",""])"))
      << out.toStdString();
  EXPECT_TRUE(out.contains(R"("tokens":["\ufeffint","a",";"])"))
      << out.toStdString();
}

// The checker's own line for a syntactic analysis without findings.
#define SYNTACTIC_CLEAN "(análisis sintáctico: sin hallazgos)"

TEST_F(checker_failures, TextsWithNothingToCheck) {
  struct Case {
    const char* label;
    QByteArray bytes;
    QStringList options;
    QByteArray out;
    int status;
  };
  const Case cases[] = {
      {"a lone byte-order mark is an empty text",
       "\xEF\xBB\xBF",
       {},
       "No se pudo efectuar el Analisis Léxico \n",
       1},
      // One CR is one line end: a clean text with no token, so no finding.
      {"one CR", "\r", {}, "Análisis de Léxico Correcto\n" SYNTACTIC_CLEAN "\n", 0},
      {"one CR, kept",
       "\r",
       {"--keep-line-ends"},
       "Análisis de Léxico Correcto\n" SYNTACTIC_CLEAN "\n",
       0},
      {"one CR, syntactic alone", "\r", {"--syntactic"}, SYNTACTIC_CLEAN "\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Result result = run(c.options + QStringList{write("text.txt", c.bytes)});
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.status, c.status);
  }

  // The tables of the lone CR: kept, it swallows the end of the text.
  const QJsonArray kept =
      analyses({"--json", "--tables", "--syntactic", "--keep-line-ends", "text.txt"});
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(kept[0]["tables"]["raw_tokens"].toArray(), (QJsonArray{""}));
  EXPECT_TRUE(kept[0]["handoff"].isNull());
  const QJsonArray ended = analyses({"--json", "--tables", "--syntactic", "text.txt"});
  ASSERT_EQ(ended.size(), 1);
  EXPECT_EQ(ended[0]["tables"]["raw_tokens"].toArray(), (QJsonArray{"", ""}));
  EXPECT_EQ(ended[0]["tables"]["raw_lines"].toArray(), (QJsonArray{1, 2}));
}

// Large files are decoded in slices of 1 MiB; a sequence must come out whole
// whichever side of a slice's end it stands on, and stray bytes after it stay
// U+FFFD each.
TEST_F(checker_failures, DecodesAroundTheEndOfASlice) {
  constexpr qsizetype kSlice = 1 << 20;
  for (qsizetype shift = 1; shift <= 6; ++shift) {
    SCOPED_TRACE(shift);
    QByteArray bytes = "\xEF\xBB\xBF";
    bytes += QByteArray(kSlice - shift, 'a');
    bytes += "\xF0\x9F\x98\x80\x80\x80\xC3\xB1";  // 😀, two stray bytes, ñ
    const QJsonArray result = analyses({"--json", "--lexical", write("big.txt", bytes)});
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(paneOf(result[0]), lexicalPane(QString::fromUtf8("😀\xEF\xBF\xBD\xEF\xBF\xBDñ")));
  }
}

// A file is read in steps of 1 MiB, small ones on the calling thread and from
// 4 MiB on in parts at once: its last byte comes through at every size
// around a step.
TEST_F(checker_failures, ReadsTheLastByteAtEverySizeAroundAStep) {
  constexpr qsizetype kStep = 1 << 20, kBig = qsizetype(4) << 20;
  for (const qsizetype size :
       {qsizetype(1), kStep - 1, kStep, kStep + 1, 2 * kStep, kBig - 1, kBig, kBig + 1}) {
    SCOPED_TRACE(size);
    const Result result = run({"--lexical", write("file.txt", QByteArray(size - 1, 'a') + "#")});
    EXPECT_EQ(result.out, " error 1: #..........Linea 1\n");
  }
}

// A big file is tested in parts of a few megabytes, at once, for valid UTF-8
// and for line ends that are all CR LF already: one byte or one line end in
// its last part must still decide for the whole file.
TEST_F(checker_failures, OneByteLateInABigFileDecidesForTheWhole) {
  QByteArray clean;
  for (qsizetype i = 0; i < (12 << 20) / 8; ++i) clean += "int a;\r\n";
  const QByteArray last = QByteArray::number((12 << 20) / 8 + 1);

  // A lone LF near the end becomes CR LF: the "#" after it is a line further.
  Result result = run({"--lexical", write("big.txt", clean + "b\nb#")});
  EXPECT_EQ(result.out,
            " error 1: #..........Linea " + QByteArray::number(last.toInt() + 1) + "\n");

  // A byte that is not UTF-8 near the end makes the whole file Windows-1252:
  // the "ñ" near its start reads as two characters.
  result = run({"--lexical", write("big.txt", "\xC3\xB1" + clean + "\xF1")});
  EXPECT_EQ(result.out,
            " error 1: \xC3\x83..........Linea 1\n error 2: \xC2\xB1..........Linea 1\n"
            " error 3: \xC3\xB1..........Linea " +
                last + "\n");

  // A character across the first cut, 4 MiB in, is still one UTF-8 character.
  constexpr qsizetype kPart = qsizetype(4) << 20;
  result = run({"--lexical", write("big.txt", QByteArray(kPart - 1, 'a') + "\xC3\xB1" +
                                                  QByteArray(kPart, 'a'))});
  EXPECT_EQ(result.out, " error 1: \xC3\xB1..........Linea 1\n");
}

TEST_F(checker_failures, FiftyMegabytes) {
  // LF line ends, so that the whole text goes through the change to CR LF.
  const QByteArray declarations = "int a;\n";
  // No finding: every name declared and no parenthesis, which the statement
  // checker reports before any operator.
  const QByteArray statement = "a = a + 1 * 2 - a / 3;\n";
  const qsizetype lines = (50 << 20) / statement.size();
  QByteArray text = declarations;
  text.reserve(declarations.size() + lines * statement.size() + 16);
  for (qsizetype i = 0; i < lines; ++i) text += statement;
  const QByteArray last = QByteArray::number(lines + 2);

  // Both analyses: clean, then one finding at the very end.
  Result result = run({write("big.txt", text + "b = a;\n")});
  EXPECT_TRUE(result.out == "Análisis de Léxico Correcto\nAsignación: Variable no declarada b\n")
      << result.out.left(400).toStdString();
  EXPECT_EQ(result.status, 1);

  // A foreign character on the last line is reported with that line.
  result = run({"--lexical", write("big.txt", text + "b = a#\n")});
  EXPECT_TRUE(result.out == " error 1: #..........Linea " + last + "\n")
      << result.out.left(400).toStdString();
  EXPECT_EQ(result.status, 1);
}

TEST_F(checker_failures, PathsThatCannotBeRead) {
  ASSERT_TRUE(QFile::link(dir_.filePath("loop"), dir_.filePath("loop")));
  struct Case {
    QString name;
    QString reason;
  };
  const Case cases[] = {
      {"loop", "Demasiados niveles de enlaces simbólicos"},
      {QString(300, 'n') + ".txt", "El nombre es demasiado largo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const Result result = run({"--json", c.name});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(QJsonDocument::fromJson(result.out).object(),
              (QJsonObject{{"file", c.name}, {"error", c.reason}}));
    EXPECT_TRUE(result.err.contains(c.reason.toUtf8())) << result.err.toStdString();
  }
  // A later file's findings do not hide the trouble of an earlier one.
  EXPECT_EQ(run({"missing.txt", write("foreign.txt", "a#")}).status, 2);
}

TEST_F(checker_failures, HardToShowCharactersAreQuotedWholeAndShownVisibly) {
  struct Case {
    const char* label;
    QStringList options;
    QString text;
    QString shown;  // the text output, "\n" after each line
  };
  const Case cases[] = {
      {"right-to-left override",
       {"--lexical"},
       "a\u202Eb",
       " error 1: <U+202E>..........Linea 1\n"},
      {"left-to-right isolate and pop",
       {"--lexical"},
       "\u2066x\u2069",
       " error 1: <U+2066>..........Linea 1\n error 2: <U+2069>..........Linea 1\n"},
      {"line separator", {"--lexical"}, "a\u2028b", " error 1: <U+2028>..........Linea 1\n"},
      {"next line, a C1 control",
       {"--lexical"},
       "a\u0085b",
       " error 1: <U+0085>..........Linea 1\n"},
      {"byte-order mark inside the text",
       {"--lexical"},
       "a\uFEFFb",
       " error 1: <U+FEFF>..........Linea 1\n"},
      // The Arabic letter mark shares its lead byte with letters shown as
      // they are; so do the controls of U+2000 with the dashes and quotes.
      {"Arabic letter mark beside Arabic letters",
       {"--lexical"},
       "\u0636\u061C\u0637",
       " error 1: \u0636..........Linea 1\n error 2: <U+061C>..........Linea 1\n"
       " error 3: \u0637..........Linea 1\n"},
      {"zero-width space beside a dash",
       {"--lexical"},
       "\u2014\u200B",
       " error 1: \u2014..........Linea 1\n error 2: <U+200B>..........Linea 1\n"},
      // A combining mark is a character of its own, shown as it is.
      {"combining acute", {"--lexical"}, "e\u0301", " error 1: \u0301..........Linea 1\n"},
      {"emoji joined by a zero-width joiner",
       {"--lexical"},
       "👨\u200D👩",
       " error 1: 👨..........Linea 1\n error 2: <U+200D>..........Linea 1\n"
       " error 3: 👩..........Linea 1\n"},
      {"mathematical letter outside the BMP", {"--lexical"}, "𝐀", " error 1: 𝐀..........Linea 1\n"},
      {"override inside an undeclared name",
       {"--syntactic"},
       "int a;\r\nb\u202E = a;",
       "Asignación: Variable no declarada b<U+202E>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString file = write("text.txt", c.text.toUtf8());
    const Result result = run(c.options + QStringList{file});
    EXPECT_EQ(QString::fromUtf8(result.out), c.shown);
    EXPECT_EQ(result.status, 1);

    // JSON quotes each character whole and unchanged.
    const QJsonArray json = analyses(c.options + QStringList{"--json", file});
    ASSERT_EQ(json.size(), 1);
    if (c.options.contains("--lexical")) {
      EXPECT_EQ(paneOf(json[0]), lexicalPane(c.text));
    }
  }
}

}  // namespace

// Not the checker but the document code it shares with the window: a text
// saved as a document file reads back as the same text.
TEST(document_files, SavedTextsReadBackTheSame) {
  const char* const texts[] = {
      "int a;\r\n",
      "año = 5;",  // Windows-1252
      "€ and ✓",   // UTF-8 with a mark
      ("\xEF\xBB\xBF"
       "año"),             // a U+FEFF at the start is a character of the text
      "\xC3\x83\xC2\xB1",  // Windows-1252 bytes that would read as UTF-8
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const auto encoded = velmaro::document::encode(QByteArrayView(text));
    EXPECT_EQ(velmaro::document::decode(encoded.bytes).text, QByteArray(text));
  }
}
