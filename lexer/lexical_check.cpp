#include "lexer/lexical_check.h"

#include "common/parallel.h"
#include "common/place.h"
#include "lexer/check_range.h"

namespace velmaro::lexer {

namespace {

constexpr std::string_view kClean = "Análisis de Léxico Correcto";
constexpr std::string_view kNothingToCheck = "No se pudo efectuar el Analisis Léxico ";
constexpr std::string_view kNoExpressions = "No hay expresiones a evaluar";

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
  FindingWriter out(pane, findings, AnalysisName::Lexical, text);
  checkRangeOfSize(text, pos, text.size(), line, [&](std::string_view character, std::size_t at) {
    out.write(FindingKind::ForeignCharacter, character, Decimal(++outcome.errors).view(), character,
              Decimal(at).view());
    return true;
  });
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
  if (outcome.errors > 0) lexicalCorrectionPrompt(window);
  outcome.showsModify = !text.empty();
  return outcome;
}

}  // namespace velmaro::lexer
