// Runs an analysis against a recording window and describes what it showed.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "analysis/analyses.h"
#include "analysis/recorder.h"

namespace velmaro::testing {

struct Box {
  std::string title;
  std::string text;
  std::size_t paneLines;
  bool operator==(const Box&) const = default;
};

inline void PrintTo(const Box& box, std::ostream* os) {
  *os << "{" << box.title << ", " << box.text << ", " << box.paneLines << "}";
}

inline std::vector<Box> boxes(const Recorder& window) {
  std::vector<Box> result;
  for (const RecordedDialog& d : window.dialogs())
    result.push_back({std::string(d.title()), std::string(d.text), d.paneLines});
  return result;
}

// The syntactic correction prompt, shown with `paneLines` lines in the pane.
inline std::vector<Box> prompt(std::size_t paneLines) {
  return {{"Error", "Existen expresiones invalidas", paneLines},
          {"Correccion", "¿Desea Corregirlos?", paneLines}};
}

// Prompts one after the other, each with its number of pane lines.
inline std::vector<Box> prompts(std::initializer_list<std::size_t> paneLines) {
  std::vector<Box> all;
  for (std::size_t lines : paneLines)
    for (Box& box : prompt(lines)) all.push_back(box);
  return all;
}

struct SyntacticRun {
  Recorder window;
  SyntacticOutcome outcome;
  AnalysisTables tables;
};

inline SyntacticRun runSyntactic(std::string_view text, std::vector<bool> answers = {}) {
  SyntacticRun run;
  run.window.answers = std::move(answers);
  run.outcome = syntacticAnalysis(text, run.window, &run.tables);
  return run;
}

using Strings = std::vector<std::string>;

inline Strings entries(const Table& table) {
  return table.entries();
}

}  // namespace velmaro::testing
