// The analyses' only view of the window: the results pane, the two kinds of
// modal box and the editor's enabled state. The Qt window implements it with
// widgets; the checker and the tests implement it with a recorder. Findings are
// produced once, by the analyses; how they are shown is the implementer's affair.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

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
  virtual std::string paneText() const = 0;

  // Modal boxes: an error box (stop icon, title kErrorTitle, OK) and a Yes/No
  // question (no icon, title kCorrectionTitle) that answers true on Yes.
  virtual void showError(std::string_view text) = 0;
  virtual bool askQuestion(std::string_view text) = 0;

  virtual void disableEditor() = 0;
  virtual void enableEditorWithFocus() = 0;
};

// The error box, then the question; Yes hands the editor back to the user.
// The analysis that asks goes on afterwards whatever the answer.
void correctionPrompt(Window& window, std::string_view error, std::string_view question);

// Writes the pane's whole text: a clear followed by one append.
void setPaneText(Window& window, std::string_view text);

}  // namespace velmaro
