#include "lexer/lexical_check.h"

#include "common/parallel.h"
#include "common/place.h"
#include "lexer/check_range.h"

namespace velmaro::lexer {

namespace {

constexpr std::string_view kClean = "Análisis de Léxico Correcto";
constexpr std::string_view kNothingToCheck = "No se pudo efectuar el Analisis Léxico ";
constexpr std::string_view kNoExpressions = "No hay expresiones a evaluar";
constexpr std::string_view kInvalidCharacters = "Existen caracteres invalidos en las expresiones";
constexpr std::string_view kCleanUpQuestion = "¿Desea depurarlos?";

// The pieces of the finding line of a foreign character, handed to `add`.
using Pieces = std::initializer_list<std::string_view>;
template <class Add>
void foreignLine(Add&& add, std::size_t error, std::string_view character, std::size_t line) {
  add(Pieces{" error ", Decimal(error).view(), ": ", character, "..........Linea ",
             Decimal(line).view(), kLineEnd});
}

}  // namespace

LexicalOutcome lexicalCheck(std::string_view text, Window& window, std::size_t partSize,
                            FindingSink* findings) {
  window.disableEditor();
  window.clearPane();

  LexicalOutcome outcome;
  std::size_t line = 1;
  std::size_t pos = 0;

  // A big text's clean parts at its start are first checked at once, on
  // several threads: only their lines are counted. From the first part with
  // a foreign character on, the check goes on in order, writing.
  if constexpr (kThreaded) pos = checkCleanStart(text, partSize, line);

  PaneBatch pane(window);
  if (findings) {
    RecordWriter records(*findings, AnalysisName::Lexical, text);
    checkRange(text, pos, text.size(), line, [&](std::string_view character, std::size_t at) {
      const auto add = [&](Pieces pieces) {
        pane.add({records.join(pieces)});
        records.add(FindingKind::ForeignCharacter, character);
      };
      foreignLine(add, ++outcome.errors, character, at);
      return true;
    });
  } else {
    checkRange(text, pos, text.size(), line, [&](std::string_view character, std::size_t at) {
      foreignLine([&](Pieces pieces) { pane.add(pieces); }, ++outcome.errors, character, at);
      return true;
    });
  }
  pane.flush();

  if (outcome.errors == 0) {
    window.revealPane();
    setPaneText(window, kClean);
  }
  if (text.empty()) {
    setPaneText(window, kNothingToCheck);
    window.showError(kNoExpressions);
    window.hidePane();
    window.enableEditorWithFocus();
  }
  outcome.enablesSyntactic = !text.empty() && outcome.errors == 0;
  if (outcome.errors > 0) correctionPrompt(window, kInvalidCharacters, kCleanUpQuestion);
  outcome.showsModify = !text.empty();
  return outcome;
}

}  // namespace velmaro::lexer
