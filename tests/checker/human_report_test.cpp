// The terminal form's notes, given to the report as the checker gives them
// after a file's analyses: at their place with the line and a caret, the
// first of each kind with its hint, the binary file's without a line, and
// their count in the line that sums the run up.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "analysis/recorder.h"
#include "cli/report.h"
#include "common/finding.h"

namespace {

using velmaro::NoteKind;
using velmaro::Place;

// Drives the human-readable report through one file by hand and compares everything it writes with
// one expected string. Collected stands in for the real output and gathers the bytes in memory.
// The calls follow a checker run: the file is started, its notes are given, the file is ended, the
// run is finished, and only then is the text compared.
class Collected : public velmaro::cli::Output {
 public:
  // Dropped, so anything the report sent as pane lines would be missing from the compared text.
  void paneLines(std::string_view, std::string_view) override {}
  void bytes(std::string_view bytes) override { text += bytes; }
  std::string text;
};

TEST(checker_human, NotesAtTheirPlaces) {
  const std::string_view text = "int a;\r\na = a + 1; // suma\r\nb;\r\n";
  Collected out;
  const auto report = velmaro::cli::makeReport(velmaro::cli::Format::Human, out, {});
  velmaro::Recorder window;
  report->startFile({.name = {"t.txt", "t.txt", ""},
                     .encoding = velmaro::document::Encoding::Utf8,
                     .lineEnds = velmaro::document::LineEnds::CrLf,
                     .text = text},
                    window);
  report->note({NoteKind::Binary, {1, 1}, {1, 1}, {}});
  // The end column is exclusive: 12 to 14 covers the two slashes, drawn as ^~.
  report->note({NoteKind::Comment, {2, 12}, {2, 14}, text.substr(19, 2)});
  // The same note again: its line and caret are printed a second time without the hint, and it
  // still counts towards the 4 notes.
  report->note({NoteKind::Comment, {2, 12}, {2, 14}, text.substr(19, 2)});
  report->note({NoteKind::NoOperator, {3, 1}, {3, 3}, text.substr(27, 2)});
  report->endFile({});
  report->finish();
  // Looked up rather than spelled out, so rewording this title does not break the test; the other
  // titles are literal below.
  const std::string binary(velmaro::noteInfo(NoteKind::Binary).title);
  EXPECT_EQ(out.text, "t.txt:1:1: nota[VM905]: " + binary +
                          "\n"
                          "      = Regla: el programa se escribe en un archivo de texto plano, como "
                          "el que guardan el Bloc de notas o un editor de código.\n"
                          "      = explicación completa: velmaro-check --explain VM905\n"
                          "t.txt:2:12: nota[VM903]: El lenguaje no tiene comentarios\n"
                          "    2 | a = a + 1; // suma\n"
                          "      |            ^~\n"
                          "      = Regla: el lenguaje no tiene comentarios: // y /* no empiezan un "
                          "comentario, y todo el texto se analiza como programa.\n"
                          "      = explicación completa: velmaro-check --explain VM903\n"
                          "t.txt:2:12: nota[VM903]: El lenguaje no tiene comentarios\n"
                          "    2 | a = a + 1; // suma\n"
                          "      |            ^~\n"
                          "t.txt:3:1: nota[VM904]: Instrucción sin operador\n"
                          "    3 | b;\n"
                          "      | ^~\n"
                          "      = Regla: una instrucción es una asignación o una expresión con "
                          "operadores (= + - * /), como a = a + 1;, y termina en punto y coma.\n"
                          "      = explicación completa: velmaro-check --explain VM904\n"
                          "sin errores en 1 archivo; 4 notas\n");
}

}  // namespace
