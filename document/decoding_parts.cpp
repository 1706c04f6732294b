#include "document/decoding_parts.h"

#include <vector>

#include "common/guessed_parts.h"

namespace velmaro::document {

bool everyPartInParts(QByteArrayView text, qsizetype partSize,
                      bool (*mayCut)(QByteArrayView text, qsizetype at),
                      bool (*test)(QByteArrayView part)) {
  std::vector<qsizetype> cuts{0};
  while (cuts.back() < text.size()) {
    qsizetype cut = qMin(text.size(), cuts.back() + partSize);
    while (cut < text.size() && !mayCut(text, cut)) ++cut;
    cuts.push_back(cut);
  }
  const std::size_t count = cuts.size() - 1;
  std::vector<char> passed(count, false);
  const auto run = [&](std::size_t k) {
    return passed[k] = test(text.sliced(cuts[k], cuts[k + 1] - cuts[k]));
  };
  return takeAgreeingParts(count, run, [&](std::size_t k) { return bool(passed[k]); }) == count;
}

}  // namespace velmaro::document
