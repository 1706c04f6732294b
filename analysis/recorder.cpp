#include "analysis/recorder.h"

#include <algorithm>

namespace velmaro {

void Recorder::clearPane() {
  pane_.clear();
  paneLines_ = 0;
  spilled_ = false;
}

void Recorder::appendToPane(std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) {
    if (piece.empty()) continue;
    if (!pane_.empty() && pane_.back() == '\r' && piece.front() == '\n') ++paneLines_;
    for (std::size_t i = 1; (i = piece.find('\n', i)) != std::string_view::npos; ++i)
      if (piece[i - 1] == '\r') ++paneLines_;
    pane_.append(piece);
  }
  if (spill_ && pane_.size() > spillThreshold_) {
    const std::size_t end = pane_.rfind("\r\n");
    if (end == std::string::npos) return;
    spill_(std::string_view(pane_).substr(0, end + 2));
    pane_.erase(0, end + 2);
    spilled_ = true;
  }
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
  return texts_.emplace_back(text);
}

void Recorder::showError(std::string_view text) {
  ++errorBoxes_;
  if (keepDialogs_) dialogs_.push_back({RecordedDialog::Kind::Error, intern(text), paneLines_});
}

bool Recorder::askQuestion(std::string_view text) {
  if (keepDialogs_) dialogs_.push_back({RecordedDialog::Kind::Question, intern(text), paneLines_});
  if (answers.empty()) return false;
  const bool yes = answers.front();
  answers.pop_front();
  return yes;
}

void Recorder::enableEditorWithFocus() {
  editorEnabled_ = true;
  editorFocused_ = true;
}

}  // namespace velmaro
