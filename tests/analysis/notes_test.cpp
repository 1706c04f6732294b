// The notes on texts that the analyses pass or judge otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/notes.h"

namespace velmaro {
namespace {

// A note as one line: "VM904 2:1-2:5 año;".
std::string shown(const NoteRecord& n) {
  const auto place = [](Place p) {
    return std::to_string(p.line) + ":" + std::to_string(p.column);
  };
  // The subject goes in raw, so one that spans lines keeps its CR LF, and an empty one leaves the
  // text ending in a space, as in "VM901 1:1-1:1 ".
  return std::string(noteInfo(n.kind).id) + " " + place(n.start) + "-" + place(n.end) + " " +
         std::string(n.subject);
}

// Collects the notes in the order findNotes hands them over, without sorting, so the expected
// lists pin that order as well as the contents.
std::vector<std::string> notesOf(std::string_view text) {
  std::vector<std::string> notes;
  findNotes(text, [&](const NoteRecord& n) {
    // The subject is a view into the text, where the note starts.
    EXPECT_TRUE(n.subject.data() >= text.data() &&
                n.subject.data() + n.subject.size() <= text.data() + text.size());
    // The subject is only a view, so the note is turned into a string of its own here.
    notes.push_back(shown(n));
  });
  return notes;
}

struct NotesCase {
  std::string name;
  std::string text;
  // In the form shown() gives, in the order of the calls; an empty list means the text must raise
  // no note at all.
  std::vector<std::string> notes;
};

TEST(Notes, EachKindWhereTheAnalysesSeeIt) {
  const NotesCase cases[] = {
      // No declaration and no statement.
      {"prose", "Profe no pude hacer la tarea", {"VM901 1:1-1:6 Profe"}},
      {"blank lines", "\r\n  \r\n\r\n", {"VM901 1:1-1:1 "}},
      {"an empty text", "", {"VM901 1:1-1:1 "}},
      {"semicolons alone", " ; ;", {"VM901 1:2-1:3 ;"}},
      {"prose with a comma and parentheses", "Profe, no pude (perdón)", {"VM901 1:1-1:6 Profe"}},
      {"a miscased keyword in prose", "Int a", {"VM901 1:1-1:4 Int", "VM902 1:1-1:4 Int"}},
      // A declaration, a statement or an operator makes a program.
      {"a clean program", "int a = 5;\r\na = a + 1;", {}},
      {"a declaration cut short", "int a", {}},
      {"an operator alone", "a = b", {}},
      {"an empty statement", "int a;\r\na = 1;;", {}},
      // Type keywords in the wrong case.
      {"miscased keywords start no statement note",
       "string nombre;\r\nInt edad;",
       {"VM902 1:1-1:7 string", "VM902 2:1-2:4 Int"}},
      {"every keyword, each case",
       "FLOAT x = 1.5; int a = 1; a = DOUBLE + chAR + sTRING + Char;",
       {"VM902 1:1-1:6 FLOAT", "VM902 1:31-1:37 DOUBLE", "VM902 1:40-1:44 chAR",
        "VM902 1:47-1:53 sTRING", "VM902 1:56-1:60 Char"}},
      {"the exact keywords and longer words are no note",
       "int String; a = strings + integer + in;",
       {}},
      {"a miscased keyword as a name", "int Int;", {"VM902 1:5-1:8 Int"}},
      // Comments.
      {"a line comment", "int a = 5; // suma\r\na = a + 1;", {"VM903 1:12-1:14 //"}},
      {"a block comment hides what it holds",
       "int a; /* uno\r\n// dos */ a = a + 1; //",
       {"VM903 1:8-1:10 /*", "VM903 2:22-2:24 //"}},
      {"a line comment ends with its line",
       "int a; // x // y\r\n//\r\na = a / 2;",
       {"VM903 1:8-1:10 //", "VM903 2:1-2:3 //"}},
      {"the star of /* does not close it",
       "int a; /*/ b */ //",
       {"VM903 1:8-1:10 /*", "VM903 1:17-1:19 //"}},
      {"/**/ closes at once", "int a; /**/ //", {"VM903 1:8-1:10 /*", "VM903 1:13-1:15 //"}},
      {"slashes apart are divisions", "int a; a = a / /a * / 2;", {}},
      {"a comment with a miscased keyword",
       "int a; // string s",
       {"VM903 1:8-1:10 //", "VM902 1:11-1:17 string"}},
      // Statements without an operator.
      {"a name alone", "a;", {"VM904 1:1-1:3 a;"}},
      {"two of them", "a; b;", {"VM904 1:1-1:3 a;", "VM904 1:4-1:6 b;"}},
      {"after declarations, counted in characters", "int año;\r\naño;", {"VM904 2:1-2:5 año;"}},
      {"across lines", "int a;\r\na = 1;\r\nb\r\n;", {"VM904 3:1-4:2 b\r\n;"}},
      {"prose after a declaration, to the end",
       "int a;\r\nhola que tal",
       {"VM904 2:1-2:13 hola que tal"}},
      {"parentheses are no operator", "int a;\r\n(a);", {"VM904 2:1-2:5 (a);"}},
      {"a declaration after a statement is no statement", "a = 1; int b; char c;", {}},
      {"a note on a word inside a statement comes after it",
       "int a; x Float;",
       {"VM904 1:8-1:16 x Float;", "VM902 1:10-1:15 Float"}},
  };
  // Whole lists are compared, so an extra, absent or misplaced note fails the case, and the cases
  // after it still run.
  for (const NotesCase& c : cases) EXPECT_EQ(notesOf(c.text), c.notes) << c.name;
}

// A CR alone takes the character after it along, as the scanner reads the
// text: a "/" swallowed so makes no comment, and lines count CRs.
TEST(Notes, LinesAsTheScannerCountsThem) {
  EXPECT_EQ(notesOf("int a;\r//\r\n"), std::vector<std::string>{});
  EXPECT_EQ(notesOf("int a;\rx// hola;\r\nb;"),
            (std::vector<std::string>{"VM903 2:1-2:3 //", "VM904 3:1-3:3 b;"}));
}

TEST(Notes, KindsTable) {
  // Stops the test on a wrong size, since the loop below indexes ids, which holds five entries, by
  // the table's own length.
  ASSERT_EQ(noteKinds().size(), 5u);
  const char* ids[] = {"VM901", "VM902", "VM903", "VM904", "VM905"};
  for (std::size_t k = 0; k < noteKinds().size(); ++k) {
    // Must stay a reference: the lookup below is compared by address, and a copy would have
    // another one.
    const NoteInfo& info = noteKinds()[k];
    EXPECT_EQ(info.id, ids[k]);
    // The lookup must return the entry of the table itself, not an equal one.
    EXPECT_EQ(noteById(info.id), &info);
    EXPECT_EQ(kindById(info.id), nullptr) << "a note's id is no finding's";
    for (const Reader reader : {Reader::Checker, Reader::Window}) {
      const std::string text = explanationFor(info, reader);
      EXPECT_EQ(text.find("[["), std::string::npos);
      // Only the window's reading is held to this, as its reader has no command line options to
      // use; the checker's text may name them.
      if (reader == Reader::Window) {
        EXPECT_EQ(text.find("--"), std::string::npos) << info.id;
      }
    }
  }
  // The cases above raise VM901 to VM904 only, so the wording of this kind is pinned here.
  EXPECT_EQ(noteInfo(NoteKind::Binary).title,
            "parece un archivo binario (¿un documento de procesador de textos?): guárdelo como "
            "texto");
  // The first id past the table finds nothing and gives null.
  EXPECT_EQ(noteById("VM906"), nullptr);
}

}  // namespace
}  // namespace velmaro
