/*
 * Cuts a text at allowed places and tests the parts through takeAgreeingParts(); the text passes
 * when the count returned equals the number of parts.
 */
#include "document/decoding_parts.h"

#include <vector>

#include "common/guessed_parts.h"

namespace velmaro::document {

bool everyPartInParts(QByteArrayView text, qsizetype partSize,
                      bool (*mayCut)(QByteArrayView text, qsizetype at),
                      bool (*test)(QByteArrayView part)) {
  const std::vector<std::size_t> cuts = cutIntoParts(
      std::size_t(text.size()), std::size_t(partSize), [&](std::size_t at) {
        while (at < std::size_t(text.size()) && !mayCut(text, qsizetype(at))) ++at;
        return at;
      });
  const std::size_t count = cuts.size() - 1;
  // Holds chars, as a vector of bool packs its bits and threads would write to the same byte.
  std::vector<char> passed(count, false);
  const auto run = [&](std::size_t k) {
    return passed[k] = test(text.sliced(qsizetype(cuts[k]), qsizetype(cuts[k + 1] - cuts[k])));
  };
  return takeAgreeingParts(count, run, [&](std::size_t k) { return bool(passed[k]); }) == count;
}

}  // namespace velmaro::document
