/*
 * Runs both correction prompts through one shared sequence, an error box and then a question, and
 * hands pane text to the window, batched or whole.
 */
#include "common/window.h"

namespace velmaro {

namespace {

void correctionPrompt(Window& window, std::string_view error, std::string_view question) {
  window.showError(error);
  if (window.askQuestion(question)) window.enableEditorWithFocus();
}

}  // namespace

void lexicalCorrectionPrompt(Window& window) {
  correctionPrompt(window, "Existen caracteres invalidos en las expresiones", "¿Desea depurarlos?");
}

void syntaxCorrectionPrompt(Window& window) {
  correctionPrompt(window, "Existen expresiones invalidas", "¿Desea Corregirlos?");
}

void PaneBatch::flush() {
  // An empty batch makes no append call, so add() may flush before an oversized line.
  if (!batch_.empty()) window_.appendToPane({batch_});
  batch_.clear();
}

void setPaneText(Window& window, std::string_view text) {
  window.clearPane();
  window.appendToPane({text});
}

}  // namespace velmaro
