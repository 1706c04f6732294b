// The checker's work on one text: the analyses in the order a person would run
// them, in one window that nobody answers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/analyses.h"
#include "analysis/recorder.h"

namespace velmaro::cli {

enum class Mode { Both, LexicalOnly, SyntacticOnly };

struct AnalysisRun {
  std::string_view analysis;  // "lexical" or "syntactic"
  const Recorder& window;
  std::optional<SyntacticOutcome> syntactic;
  const AnalysisTables* tables = nullptr;
};

// Runs the analyses of `mode` on the text in `window`, a fresh window after
// "Nuevo" with the text typed in, and hands each one, as it ends, to
// `report`. Answers whether any of them showed a box titled "Error".
bool check(std::string_view text, Mode mode, bool withTables, Recorder& window,
           const std::function<void(const AnalysisRun&)>& report);

// The pane's lines made safe for a terminal, each behind `prefix` and ended
// by "\n" instead of CR LF: control characters but the tab, and the
// invisible direction marks, shown as visible symbols.
void appendVisibleLines(std::string& out, std::string_view pane, std::string_view prefix);

}  // namespace velmaro::cli
