// A window that nobody looks at: it keeps the pane and records every box, for
// the checker and the tests. Questions are answered from a list of answers,
// then No.
#pragma once

#include <cstddef>
#include <cstdint>
#include <forward_list>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/finding.h"
#include "common/window.h"

namespace velmaro {

struct RecordedDialog {
  enum class Kind : std::uint8_t { Error, Question };
  Kind kind;
  std::string_view text;  // owned by the recorder
  std::size_t paneLines;  // CR LF pairs in the pane when the box was shown

  std::string_view title() const { return kind == Kind::Error ? kErrorTitle : kCorrectionTitle; }
};

class Recorder : public Window {
 public:
  void revealPane() override { paneVisible_ = true; }
  void hidePane() override { paneVisible_ = false; }
  void clearPane() override;
  void appendToPane(std::initializer_list<std::string_view> pieces) override;
  bool paneIsEmpty() const override { return pane_.empty() && !spilled_; }
  void showError(std::string_view text) override;
  bool askQuestion(std::string_view text) override;
  void disableEditor() override { editorEnabled_ = editorFocused_ = false; }
  void enableEditorWithFocus() override;

  // The pane's text; after spillLines, only what has not been handed on.
  const std::string& pane() const { return pane_; }
  bool paneVisible() const { return paneVisible_; }
  bool editorEnabled() const { return editorEnabled_; }
  bool editorFocused() const { return editorFocused_; }
  const std::vector<RecordedDialog>& dialogs() const { return dialogs_; }
  // Forgets the boxes shown so far, the count of error boxes included.
  void clearDialogs();
  bool shownErrorBox() const { return errorBoxes_ > 0; }

  // For a caller that prints the pane as it goes and need not hold it all:
  // whenever the pane holds more than `threshold` bytes, its complete lines
  // are handed to `spill` and dropped; the pane counts as not empty still.
  // A pane is only cleared at the start of an analysis or while it holds no
  // finding line, so nothing handed on is ever taken back.
  void spillLines(std::function<void(std::string_view)> spill, std::size_t threshold);
  // Boxes are then counted, not listed, and the pane's lines are not
  // counted at all: set before the pane's first line.
  void keepDialogs(bool keep) { keepDialogs_ = keep; }

  // Answers for the coming questions, in order; No once they are used up.
  // (Vectors and lists, unlike a deque, take no memory while empty: a
  // checker makes a recorder for each of thousands of small files.)
  std::vector<bool> answers;

 private:
  std::string_view intern(std::string_view text);
  bool handOnAsItIs(std::string_view block);
  // CR LF pairs in the pane, spilled ones included.
  std::size_t paneLines();

  std::string pane_;
  std::size_t paneLines_ = 0;  // those before countedTo_ in the pane, and the spilled ones
  std::size_t countedTo_ = 0;
  bool spilled_ = false;
  std::function<void(std::string_view)> spill_;
  std::size_t spillThreshold_ = 0;
  bool keepDialogs_ = true;
  std::size_t errorBoxes_ = 0;
  bool paneVisible_ = false;
  bool editorEnabled_ = true;
  bool editorFocused_ = false;
  std::vector<RecordedDialog> dialogs_;
  std::forward_list<std::string> texts_;  // the few distinct box texts, with stable addresses
};

// A finding record that owns its texts.
struct KeptFinding {
  AnalysisName analysis;
  FindingKind kind;
  Place start;
  Place end;
  std::string subject;
  std::string text;
  Place first;
  friend bool operator==(const KeptFinding&, const KeptFinding&) = default;
};

// Keeps every record it receives, for the tests and for a caller that wants
// them all at the end.
class FindingList : public FindingSink {
 public:
  void finding(AnalysisName analysis, const FindingRecord& r) override {
    list.push_back(
        {analysis, r.kind, r.start, r.end, std::string(r.subject), std::string(r.text), r.first});
  }
  std::vector<KeptFinding> list;
};

}  // namespace velmaro
