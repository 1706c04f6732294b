// The records beside the pane lines: one per line, in order, with the kind and
// the place of the line's subject.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/analyses.h"
#include "analysis/recorder.h"
#include "common/place.h"
#include "expr/statements.h"
#include "syntax/declarations.h"
#include "syntax/names.h"

namespace velmaro {

std::ostream& operator<<(std::ostream& os, const Place& p) {
  return os << p.line << ":" << p.column;
}

void PrintTo(const KeptFinding& f, std::ostream* os) {
  *os << "{kind " << int(f.kind) << ", " << f.start << "-" << f.end << ", subject \"" << f.subject
      << "\", first " << f.first << ", text \"" << f.text << "\"}";
}

namespace {

// The pane's lines, without their CR LF.
std::vector<std::string> paneLines(std::string_view pane) {
  std::vector<std::string> lines;
  for (std::size_t end; (end = pane.find("\r\n")) != std::string_view::npos;) {
    lines.emplace_back(pane.substr(0, end));
    pane.remove_prefix(end + 2);
  }
  return lines;
}

// Every pane line has its record, in order, with the line as its text.
void expectOneRecordPerLine(const Recorder& window, const FindingList& records) {
  const std::vector<std::string> lines = paneLines(window.pane());
  ASSERT_EQ(records.list.size(), lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(records.list[k].text, lines[k]);
}

struct Expected {
  FindingKind kind;
  Place start;
  std::uint64_t endColumn;
  std::string subject;
  Place first{};
};

struct Case {
  const char* text;
  std::vector<Expected> records;
};

void expectRecords(const Case& c, AnalysisName analysis) {
  SCOPED_TRACE(::testing::Message() << "text: " << c.text);
  Recorder window;
  FindingList records;
  if (analysis == AnalysisName::Lexical)
    lexicalCheck(c.text, window, &records);
  else
    syntacticAnalysis(c.text, window, nullptr, &records);
  expectOneRecordPerLine(window, records);
  ASSERT_EQ(records.list.size(), c.records.size());
  for (std::size_t k = 0; k < c.records.size(); ++k) {
    const KeptFinding& got = records.list[k];
    const Expected& want = c.records[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(got.analysis, analysis);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.start, want.start);
    EXPECT_EQ(got.end, (Place{want.start.line, want.endColumn}));
    EXPECT_EQ(got.subject, want.subject);
    EXPECT_EQ(got.first, want.first);
  }
}

using K = FindingKind;

TEST(Records, LexicalFindingsStandAtTheirCharacter) {
  const Case cases[] = {
      {"a#b", {{K::ForeignCharacter, {1, 2}, 3, "#"}}},
      // Columns count characters: "ñ" is two bytes and one column.
      {"año#", {{K::ForeignCharacter, {1, 2}, 3, "ñ"}, {K::ForeignCharacter, {1, 4}, 5, "#"}}},
      {"int a;\r\nb = 'x';",
       {{K::ForeignCharacter, {2, 5}, 6, "'"}, {K::ForeignCharacter, {2, 7}, 8, "'"}}},
      // A lone CR takes the character after it along: line 2 starts at "c".
      {"a\rbc#\r\r#",
       {{K::ForeignCharacter, {2, 2}, 3, "#"}, {K::ForeignCharacter, {3, 1}, 2, "#"}}},
      // LF alone ends no line.
      {"a\n#", {{K::ForeignCharacter, {1, 2}, 3, "\n"}, {K::ForeignCharacter, {1, 3}, 4, "#"}}},
  };
  for (const Case& c : cases) expectRecords(c, AnalysisName::Lexical);
}

TEST(Records, CleanAndEmptyTextsHaveNone) {
  for (const char* text : {"int a;", ""}) {
    Recorder window;
    FindingList records;
    lexicalCheck(text, window, &records);
    syntacticAnalysis(text, window, nullptr, &records);
    EXPECT_TRUE(records.list.empty()) << text;
  }
}

TEST(Records, DeclarationFindingsStandAtTheQuotedToken) {
  const Case cases[] = {
      {"int 2x;", {{K::BadName, {1, 5}, 7, "2x"}}},
      {"int a = x;", {{K::WrongType, {1, 9}, 10, "x"}, {K::BadSyntax, {1, 9}, 10, "x"}}},
      {"char c = 'xy';", {{K::WrongLength, {1, 10}, 14, "'xy'"}}},
      {"char c = xyz;", {{K::MissingApostrophes, {1, 10}, 13, "xyz"}}},
      {"String s = hola;", {{K::MissingQuotes, {1, 12}, 16, "hola"}}},
      {"int a b;", {{K::BadSyntax, {1, 7}, 8, "b"}}},
      // Cut short: the quoted text is empty and stands where the last token does.
      {"int a", {{K::BadSyntax, {1, 5}, 5, ""}}},
      {"int a,\r\n", {{K::BadName, {1, 6}, 6, ""}}},
      // "año" is five characters and six bytes.
      {"String s = \"año\", 2t;", {{K::BadName, {1, 19}, 21, "2t"}}},
      {"int a;\rxint 2x;\r\nint 3y;",
       {{K::BadName, {2, 5}, 7, "2x"}, {K::BadName, {3, 5}, 7, "3y"}}},
  };
  for (const Case& c : cases) expectRecords(c, AnalysisName::Syntactic);
}

TEST(Records, RepeatedNamesStandAtTheFirstRepeat) {
  const Case cases[] = {
      {"int a;\r\nfloat b, a;", {{K::RepeatedNames, {2, 10}, 11, "a", {1, 5}}}},
      // The first repeat in recording order, with the first name equal to it.
      {"int x, y;\r\nchar ñ;\r\nint y;\r\nint x;",
       {{K::BadName, {2, 6}, 7, "ñ"}, {K::RepeatedNames, {3, 5}, 6, "y", {1, 8}}}},
      {"int a; int a; int a;", {{K::RepeatedNames, {1, 12}, 13, "a", {1, 5}}}},
  };
  for (const Case& c : cases) expectRecords(c, AnalysisName::Syntactic);
}

TEST(Records, StatementFindingsStandAtTheQuotedToken) {
  const Case cases[] = {
      {"x = 5;", {{K::UndeclaredBefore, {1, 1}, 2, "x"}}},
      {"int a = 1; b = a + ;",
       {{K::UndeclaredBefore, {1, 12}, 13, "b"},
        {K::BadExpression, {1, 20}, 21, ";"},
        {K::Undeclared, {1, 20}, 21, ";"},
        // Past the last token: the empty text stands at the ";" tested.
        {K::BadEnd, {1, 20}, 20, ""}}},
      // Before the first token: the empty text stands at the "+" tested.
      {"+1;", {{K::UndeclaredBefore, {1, 1}, 1, ""}}},
      {"String s = \"ñ\"; s = t;",
       {{K::Undeclared, {1, 12}, 15, "\"ñ\""}, {K::Undeclared, {1, 21}, 22, "t"}}},
      {"int a;\rxa = b;\r\n( a ) ;",
       {{K::Undeclared, {2, 5}, 6, "b"},
        {K::BadExpression, {3, 3}, 4, "a"},
        {K::BadExpression, {3, 7}, 8, ";"}}},
  };
  for (const Case& c : cases) expectRecords(c, AnalysisName::Syntactic);
}

// Each line reads as its kind's line in the kinds table, whose braces stand
// for the values, and the value named for the subject is the subject.
TEST(Records, EachLineIsItsKindsLineFromTheTable) {
  const struct {
    AnalysisName analysis;
    const char* text;
  } texts[] = {
      {AnalysisName::Lexical, "a#b\tñ\r\n'x'"},
      {AnalysisName::Syntactic,
       "int 2x; int a = x; char c = 'xy'; char d = xyz; String s = hola; int b c; int q; int q;"},
      {AnalysisName::Syntactic, "int a; a = ( a + 2 ) ; x = 5 ; b = a + ; ( zz ) ; a = a +"},
  };
  std::vector<FindingKind> seen;
  for (const auto& t : texts) {
    Recorder window;
    FindingList records;
    if (t.analysis == AnalysisName::Lexical)
      lexicalCheck(t.text, window, &records);
    else
      syntacticAnalysis(t.text, window, nullptr, &records);
    expectOneRecordPerLine(window, records);
    for (const KeptFinding& r : records.list) {
      SCOPED_TRACE(r.text);
      seen.push_back(r.kind);
      std::string_view line = kindInfo(r.kind).line, rest = r.text;
      for (std::size_t open; (open = line.find('{')) != std::string_view::npos;) {
        ASSERT_TRUE(rest.starts_with(line.substr(0, open)));
        rest.remove_prefix(open);
        const std::size_t close = line.find('}', open);
        const std::string_view value = line.substr(open + 1, close - open - 1);
        line.remove_prefix(close + 1);
        // The value runs to the next text of the line, or to the end.
        const std::string_view next = line.substr(0, line.find('{'));
        const std::size_t end = next.empty() ? rest.size() : rest.find(next);
        ASSERT_NE(end, std::string_view::npos);
        if (value == "token" || value == "character") {
          EXPECT_EQ(rest.substr(0, end), r.subject);
        }
        rest.remove_prefix(end);
      }
      EXPECT_EQ(rest, line);
    }
  }
  for (const KindInfo& kind : findingKinds())
    EXPECT_NE(std::find(seen.begin(), seen.end(), kind.kind), seen.end()) << kind.id;
}

// The window, the page and the editors explain a kind in words for the
// person in front of them: none names the checker, its options or outputs.
// The checker keeps its own words, and both readings read as plain text.
TEST(Records, EachKindIsExplainedToTheCheckerAndToTheWindow) {
  for (const KindInfo& kind : findingKinds()) {
    SCOPED_TRACE(std::string(kind.id));
    const std::string checker = explanationFor(kind, Reader::Checker);
    const std::string window = explanationFor(kind, Reader::Window);
    for (const std::string& text : {checker, window}) {
      EXPECT_EQ(text.find("[["), std::string::npos);
      EXPECT_EQ(text.find("]]"), std::string::npos);
      EXPECT_EQ(text.find("Cómo corregirlo"), text.rfind("Cómo corregirlo"));
      EXPECT_NE(text.find("Cómo corregirlo"), std::string::npos);
    }
    for (const char* word : {"velmaro-check", "--", "JSON"})
      EXPECT_EQ(window.find(word), std::string::npos) << word;
  }
  EXPECT_NE(explanationFor(kindInfo(FindingKind::ForeignCharacter), Reader::Checker)
                .find("velmaro-check --syntactic o --all-analyses"),
            std::string::npos);
}

TEST(PlaceCounter, CountsOnAndBackAsTheAnalysesCountLines) {
  // Lines: "añ;" / "b" (after a lone CR that takes "x" along) / "" / "cd".
  const std::string_view text = "añ;\rxb\r\n\r\ncd";
  PlaceCounter places(text);
  EXPECT_EQ(places.at(3), (Place{1, 3}));
  EXPECT_EQ(places.at(6), (Place{2, 1}));
  EXPECT_EQ(places.at(11), (Place{4, 1}));
  EXPECT_EQ(places.at(12), (Place{4, 2}));
  EXPECT_EQ(places.at(11), (Place{4, 1}));  // back on the same line
  EXPECT_EQ(places.at(1), (Place{1, 2}));   // back to an earlier line
  EXPECT_EQ(places.at(text.size()), (Place{4, 3}));
}

// The record of a place, worked out by hand: the line counted by CRs, each
// taking the next character along, and the column counted in characters.
Place placeOf(std::string_view text, std::size_t offset) {
  Place place{1, 1};
  for (std::size_t pos = 0; pos < offset;) {
    if (text[pos] == '\r') {
      ++pos;
      if (pos < text.size()) pos += charLength(text, pos);
      place = {place.line + 1, 1};
    } else {
      pos += charLength(text, pos);
      ++place.column;
    }
  }
  return place;
}

// The counter takes eight ASCII bytes at a time: a character of two, three
// or four bytes at every offset of an ASCII run, on a line after another,
// must leave every later column as a count of one character at a time.
TEST(PlaceCounter, ColumnsAfterAWideCharacterAtEveryOffsetAsCountedByHand) {
  for (const std::string_view wide : {"ñ", "€", "😀"}) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
      const std::string text =
          "int x;\r\nx = " + std::string(offset, 'a') + std::string(wide) + " + bbbbbbbbbbbbbbbb;";
      SCOPED_TRACE(text);
      for (std::size_t pos = 0; pos <= text.size(); pos += pos < text.size() ? charLength(text, pos) : 1)
        EXPECT_EQ(PlaceCounter(text).at(pos), placeOf(text, pos)) << pos;
    }
  }
}

// Big texts go through the fast paths: the declaration loop in guessed
// parts, the walk in pieces, the lexical check's parts on several threads.
// Their records must be those of one plain run.
TEST(Records, PartsAndPiecesGiveTheRecordsOfOnePlainRun) {
  std::string text;
  // Clean declarations first, for guessed parts that hold, then findings.
  const char* const shapes[] = {"int a = 1;\r\n",       "float b;\r",
                                "xdouble c = 2.5;\r\n", "int 2x;\r\n",
                                "char c = 'xy';\r\n",   "String s = \"añ\", 2t;\r\n"};
  for (int i = 0; i < 150; ++i) text += shapes[i % 3];
  for (int i = 0; i < 150; ++i) text += shapes[i % 6];
  text += "a = ( a + 2 ) * 3 ;\r\nb = ñ + ;\r\n";
  for (int i = 0; i < 150; ++i) text += i % 7 ? "a = a + b * ( c ) ;\r\n" : "( ( a ) ) ;\r\rx";

  // The declaration loop in parts of a few bytes.
  const auto loop = [&](std::size_t partSize) {
    Recorder window;
    FindingList records;
    DeclaredNames names(text);
    declarationLoop(text, names, window, partSize, &records);
    expectOneRecordPerLine(window, records);
    return records.list;
  };
  const auto plainLoop = loop(0);
  ASSERT_FALSE(plainLoop.empty());
  for (std::size_t partSize : {1u, 7u, 100u, 5000u}) EXPECT_EQ(loop(partSize), plainLoop);

  // The walk in pieces of a few bytes.
  DeclaredNames names(text);
  {
    Recorder window;
    declarationLoop(text, names, window);
  }
  names.index();
  const auto walk = [&](std::size_t pieceSize) {
    Recorder window;
    FindingList records;
    otro(text, names, window, pieceSize, &records);
    expectOneRecordPerLine(window, records);
    return records.list;
  };
  const auto plainWalk = walk(text.size() + 1);  // shorter than a piece: the plain walk
  ASSERT_FALSE(plainWalk.empty());
  for (std::size_t pieceSize : {2u, 7u, 64u, 1000u}) EXPECT_EQ(walk(pieceSize), plainWalk);
}

TEST(Records, LexicalPartsGiveThePlacesOfOnePlainRun) {
  // The lexical check's parts start at 8 MiB; foreign characters come late,
  // after lone CRs, and each record stands where it was counted by hand.
  std::string big;
  while (big.size() < (std::size_t(9) << 20)) big += "a = b;\r\nc\r= d;\r\r";
  big += "ñ#\r\n'";
  Recorder window;
  FindingList records;
  lexicalCheck(big, window, &records);
  expectOneRecordPerLine(window, records);
  ASSERT_EQ(records.list.size(), 3u);
  const std::size_t at[] = {big.size() - 6, big.size() - 4, big.size() - 1};
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(records.list[k].start, placeOf(big, at[k])) << k;

  // Parts of a few bytes, cut before and after CRs and inside characters of
  // several bytes: the records and lines of the plain check.
  std::string small;
  for (int i = 0; i < 300; ++i)
    small += i < 200 || i % 9 ? "a = b;\r\nc\r= d;\r\r\rñ" : "ñ#\r\n\rñ'";
  const auto check = [&](std::size_t partSize) {
    Recorder w;
    FindingList r;
    lexicalCheck(small, w, partSize, &r);
    return std::pair(w.pane(), r.list);
  };
  const auto plain = check(0);
  ASSERT_FALSE(plain.second.empty());
  for (std::size_t partSize : {1u, 2u, 7u, 64u, 1000u})
    EXPECT_TRUE(check(partSize) == plain) << partSize;
}

}  // namespace
}  // namespace velmaro
