#include "common/finding_kinds.h"

#include <algorithm>

namespace velmaro {

const KindInfo* kindById(std::string_view id) {
  const auto it = std::find_if(kFindingKinds.begin(), kFindingKinds.end(),
                               [&](const KindInfo& info) { return info.id == id; });
  return it == kFindingKinds.end() ? nullptr : &*it;
}

std::string_view analysisName(AnalysisName analysis) {
  return analysis == AnalysisName::Lexical ? "lexical" : "syntactic";
}

}  // namespace velmaro
