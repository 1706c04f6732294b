#include "common/window.h"

namespace velmaro {

void correctionPrompt(Window& window, std::string_view error, std::string_view question) {
  window.showError(error);
  if (window.askQuestion(question)) window.enableEditorWithFocus();
}

void PaneBatch::flush() {
  if (!batch_.empty()) window_.appendToPane({batch_});
  batch_.clear();
}

void setPaneText(Window& window, std::string_view text) {
  window.clearPane();
  window.appendToPane({text});
}

}  // namespace velmaro
