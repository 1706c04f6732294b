// The analyses' only view of the window: the results pane, the two kinds of
// modal box and the editor's enabled state. The Qt window implements it with
// widgets; the checker and the tests implement it with a recorder. Findings are
// produced once, by the analyses; how they are shown is the implementer's affair.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/tuning.h"

namespace velmaro {

inline constexpr std::string_view kErrorTitle = "Error";
inline constexpr std::string_view kCorrectionTitle = "Correccion";
inline constexpr std::string_view kLineEnd = "\r\n";

class Window {
 public:
  virtual ~Window() = default;

  // Results pane. Appending adds the pieces after the current text, in order,
  // with nothing between them; the producer carries its own line ends.
  virtual void revealPane() = 0;
  virtual void hidePane() = 0;
  virtual void clearPane() = 0;
  virtual void appendToPane(std::initializer_list<std::string_view> pieces) = 0;
  virtual bool paneIsEmpty() const = 0;

  // Modal boxes: an error box (stop icon, title kErrorTitle, OK) and a Yes/No
  // question (no icon, title kCorrectionTitle) that answers true on Yes.
  virtual void showError(std::string_view text) = 0;
  virtual bool askQuestion(std::string_view text) = 0;

  virtual void disableEditor() = 0;
  virtual void enableEditorWithFocus() = 0;
};

// Pane lines on their way to the window, appended in large blocks: for an
// analysis that writes many lines and touches nothing else of the window
// meanwhile, so that the pane ends the same. The pane is revealed before the
// first line; flush() before a box.
class PaneBatch {
 public:
  explicit PaneBatch(Window& window) : window_(window) { batch_.reserve(kBatch + 4096); }

  // Inline also in the long function of a walk's writer, which the compiler
  // would otherwise leave with a call for each line.
  [[gnu::always_inline]] void add(std::initializer_list<std::string_view> pieces) {
    if (!revealed_) window_.revealPane();
    revealed_ = true;
    std::size_t size = batch_.size();
    for (std::string_view piece : pieces) size += piece.size();
    // A block of a batch's size or more goes to the window as it is, after
    // the lines before it: copying it would gain nothing.
    if (size - batch_.size() >= kBatch) {
      flush();
      window_.appendToPane(pieces);
      return;
    }
    // One growth for the line, then plain copies: lines come by the million.
    std::size_t at = batch_.size();
    batch_.resize(size);
    for (std::string_view piece : pieces) {
      if (piece.empty()) continue;
      std::memcpy(batch_.data() + at, piece.data(), piece.size());
      at += piece.size();
    }
    if (batch_.size() >= kBatch) flush();
  }
  void flush();

 private:
  static constexpr std::size_t kBatch = tuning::kPaneBatch;
  Window& window_;
  std::string batch_;
  bool revealed_ = false;
};

// A finding line to the pane: through a batch, or straight to the window
// after revealing the pane, for an analysis that shows boxes between lines.
inline void addToPane(PaneBatch& batch, std::initializer_list<std::string_view> pieces) {
  batch.add(pieces);
}
inline void addToPane(Window& window, std::initializer_list<std::string_view> pieces) {
  window.revealPane();
  window.appendToPane(pieces);
}

// The correction prompts: an error box, then a question whose Yes hands the
// editor back to the user. The analysis that asks goes on afterwards whatever
// the answer. The lexical check asks after foreign characters, the syntactic
// analysis while the pane holds findings.
void lexicalCorrectionPrompt(Window& window);
void syntaxCorrectionPrompt(Window& window);

// Writes the pane's whole text: a clear followed by one append.
void setPaneText(Window& window, std::string_view text);

}  // namespace velmaro
