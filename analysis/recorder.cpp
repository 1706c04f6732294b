#include "analysis/recorder.h"

#include <algorithm>

namespace velmaro {

void Recorder::clearPane() {
  pane_.clear();
  paneLines_ = 0;
  countedTo_ = 0;
  spilled_ = false;
}

// Lines are counted only when a box needs their number or the pane is
// spilled, in one pass over what came since: most appends are short pieces.
std::size_t Recorder::paneLines() {
  const std::string_view pane = pane_;
  for (std::size_t i = std::max<std::size_t>(countedTo_, 1);
       (i = pane.find('\n', i)) != std::string_view::npos; ++i)
    if (pane[i - 1] == '\r') ++paneLines_;
  countedTo_ = pane_.size();
  return paneLines_;
}

void Recorder::appendToPane(std::initializer_list<std::string_view> pieces) {
  if (spill_ && pieces.size() == 1 && handOnAsItIs(*pieces.begin())) return;
  for (std::string_view piece : pieces) pane_.append(piece);
  if (spill_ && pane_.size() > spillThreshold_) {
    const std::size_t end = pane_.rfind("\r\n");
    if (end == std::string::npos) return;
    if (keepDialogs_) paneLines();
    spill_(std::string_view(pane_).substr(0, end + 2));
    pane_.erase(0, end + 2);
    countedTo_ = pane_.size();
    spilled_ = true;
  }
}

// A big block after whole lines: its lines are handed on from where they
// stand, not copied into the pane first, and the pane keeps what follows its
// last line end.
bool Recorder::handOnAsItIs(std::string_view block) {
  if (block.size() < tuning::kHandOnAsItIsFrom || !(pane_.empty() || pane_.ends_with("\r\n")))
    return false;
  const std::size_t end = block.rfind("\r\n");
  if (end == std::string_view::npos) return false;
  const std::string_view lines = block.substr(0, end + 2);
  if (keepDialogs_) {
    paneLines();
    // No pair runs across the pane's end: it is empty or ends with a line end.
    for (std::size_t i = 1; (i = lines.find('\n', i)) != std::string_view::npos; ++i)
      if (lines[i - 1] == '\r') ++paneLines_;
  }
  if (!pane_.empty()) spill_(pane_);
  spill_(lines);
  pane_.assign(block.substr(end + 2));
  countedTo_ = 0;
  spilled_ = true;
  return true;
}

void Recorder::spillLines(std::function<void(std::string_view)> spill, std::size_t threshold) {
  spill_ = std::move(spill);
  spillThreshold_ = threshold;
}

void Recorder::clearDialogs() {
  dialogs_.clear();
  errorBoxes_ = 0;
}

std::string_view Recorder::intern(std::string_view text) {
  auto found = std::find(texts_.begin(), texts_.end(), text);
  if (found != texts_.end()) return *found;
  return texts_.emplace_front(text);
}

void Recorder::showError(std::string_view text) {
  ++errorBoxes_;
  if (keepDialogs_) dialogs_.push_back({RecordedDialog::Kind::Error, intern(text), paneLines()});
}

bool Recorder::askQuestion(std::string_view text) {
  if (keepDialogs_) dialogs_.push_back({RecordedDialog::Kind::Question, intern(text), paneLines()});
  if (answers.empty()) return false;
  const bool yes = answers.front();
  answers.erase(answers.begin());
  return yes;
}

void Recorder::enableEditorWithFocus() {
  editorEnabled_ = true;
  editorFocused_ = true;
}

}  // namespace velmaro
