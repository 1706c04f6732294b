// The lexical check's clean start of a big text, in parts on several threads.
#include <algorithm>
#include <vector>

#include "common/guessed_parts.h"
#include "lexer/check_range.h"

namespace velmaro::lexer {

namespace {

// Where a big text may be cut for checking its parts at once.
std::size_t cutAtOrAfter(std::string_view text, std::size_t pos) {
  while (!mayCutAt(text, pos)) ++pos;
  return pos;
}

}  // namespace

std::size_t checkCleanStart(std::string_view text, std::size_t partSize, std::size_t& line) {
  std::size_t pos = 0;
  if (partSize == 0 || text.size() < 2 * partSize) return pos;
  std::vector<std::size_t> cuts{0};
  while (cuts.back() < text.size())
    cuts.push_back(cutAtOrAfter(text, std::min(text.size(), cuts.back() + partSize)));
  struct Part {
    std::size_t lines = 0;
    bool clean = true;
  };
  std::vector<Part> parts(cuts.size() - 1);
  takeAgreeingParts(
      parts.size(),
      [&](std::size_t k) {
        checkRange(text, cuts[k], cuts[k + 1], parts[k].lines,
                   [&](std::string_view, std::size_t) { return parts[k].clean = false; });
        return parts[k].clean;
      },
      [&](std::size_t k) {
        if (!parts[k].clean) return false;
        line += parts[k].lines;
        pos = cuts[k + 1];
        return true;
      });
  return pos;
}

}  // namespace velmaro::lexer
