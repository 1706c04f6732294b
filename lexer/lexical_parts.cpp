// The lexical check's clean start of a big text, in parts on several threads.
#include <vector>

#include "common/guessed_parts.h"
#include "lexer/check_range.h"

namespace velmaro::lexer {

std::size_t checkCleanStart(std::string_view text, std::size_t partSize, std::size_t& line) {
  std::size_t pos = 0;
  if (partSize == 0 || text.size() < 2 * partSize) return pos;
  // The predicate moves each proposed cut forward until mayCutAt accepts it, so parts only come
  // near partSize bytes.
  const std::vector<std::size_t> cuts = cutIntoParts(text.size(), partSize, [&](std::size_t at) {
    while (!mayCutAt(text, at)) ++at;
    return at;
  });
  struct Part {
    std::size_t lines = 0;
    bool clean = true;
  };
  std::vector<Part> parts(cuts.size() - 1);
  takeAgreeingParts(
      parts.size(),
      [&](std::size_t k) {
        // Each part counts its lines from zero in its own slot. The assignment in the callback
        // both marks the part and returns false, which stops its scan at the first foreign
        // character.
        checkRange(text, cuts[k], cuts[k + 1], parts[k].lines,
                   [&](std::string_view, std::size_t) { return parts[k].clean = false; });
        return parts[k].clean;
      },
      [&](std::size_t k) {
        // A part with a foreign character adds no lines, because the ordered check rescans it from
        // its start.
        if (!parts[k].clean) return false;
        line += parts[k].lines;
        pos = cuts[k + 1];
        return true;
      });
  return pos;
}

}  // namespace velmaro::lexer
