/*
 * Joins the names recorded over a text, builds the index that lookups search, and finds the first
 * name that repeats an earlier one. Records come first, with those of later parts appended by
 * take(); index() then fills the tables and stores the first repeat and its line, which the
 * closing check reads. The lists by type need the records alone.
 */
#include "syntax/names.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "common/parallel.h"
#include "common/place.h"
#include "common/text.h"

namespace velmaro {

void DeclaredNames::take(DeclaredNames&& later) {
  assert(later.text_.data() == text_.data());
  if (recorded_.empty())
    recorded_ = std::move(later.recorded_);
  else
    recorded_.insert(recorded_.end(), later.recorded_.begin(), later.recorded_.end());
  later.recorded_ = {};
  // ask() turns away a name whose first byte is not marked here, so without this the taken names
  // would not be found.
  for (std::size_t b = 0; b < 256; ++b) firstBytes_[b] = firstBytes_[b] || later.firstBytes_[b];
}

std::size_t DeclaredNames::lineAt(std::size_t place) const {
  FilteredScanner scanner(text_);
  Token token;
  // Walks from the start of the text up to the token at `place`; setFirstRepeat() does this once,
  // so that later readers need not.
  while (scanner.next(token) && token.text.data() < text_.data() + place) {
  }
  return token.line;
}

void DeclaredNames::clear(Part& part, std::size_t size) {
  part.table = {};
  part.table.reserve(size + 64);  // room for the searches that run past `size`
  // Hashes place names in slots 0 to size - 1; the extra one stays empty, so a search ends without
  // a bounds test.
  part.table.resize(size + 1, kEmpty);
  part.size = size;
  part.distinct = 0;
}

void DeclaredNames::grow(Part& part) const {
  std::vector<std::uint64_t, BigTableAllocator<std::uint64_t>> old;
  old.swap(part.table);
  clear(part, part.size * 2);
  for (const std::uint64_t held : old) {
    if (held == kEmpty) continue;
    // A long key keeps only 23 bits of its hash, so its name is hashed again from the text; a
    // short key is hashed by itself, hence the empty name.
    const std::uint32_t h =
        held & kLong ? hashOf(nameOf(held & kRecordMask), kLong) : hashOf({}, held);
    put(part, part.start(h, partBits_), held);
  }
}

// The plain index: every record in recording order into one table; the first
// whose name is already there is the first repeat.
bool DeclaredNames::indexInOrder() {
  partBits_ = 0;
  parts_.assign(1, Part{});
  Part& part = parts_[0];
  clear(part, 16);
  std::optional<std::size_t> repeat;
  for (std::size_t r = 0; r < recorded_.size(); ++r) {
    const std::string_view name = nameOf(r);
    const std::uint64_t key = keyOf(name);
    // Only the first repeat is kept, but the loop goes on: declarado() needs every name in the
    // table.
    if (!insert(part, r, name, key, hashOf(name, key)) && !repeat) repeat = r;
  }
  if (part.flooded) return false;
  setFirstRepeat(repeat);
  return true;
}

void DeclaredNames::index(std::size_t inPartsFrom, std::size_t parts) {
  // Under the keyed hash no part is flooded: the second build is the last.
  keyed_ = false;
  while (true) {
    bool built;
    if constexpr (kThreaded) {
      if (recorded_.size() >= inPartsFrom) {
        if (parts == 0) parts = recorded_.size() >= kSeveralPartsFrom ? workerCount() : 1;
        // The top bits of the hash choose the part, so the count must be a power of two: 6 becomes
        // 8, told apart by 3 bits.
        built = indexInParts(std::bit_ceil(parts));
      } else {
        built = indexInOrder();
      }
    } else {
      built = indexInOrder();
    }
    if (built) return;
    keyed_ = true;
  }
}

std::size_t DeclaredNames::probes() const {
  std::size_t probes = 0;
  for (const Part& part : parts_) probes += part.probes;
  return probes;
}

void DeclaredNames::setFirstRepeat(std::optional<std::size_t> record) {
  firstRepeat_ = record;
  firstRepeatLine_.reset();
  if (record) firstRepeatLine_ = lineAt(recorded_[*record].place());
}

std::optional<DeclaredNames::Repeat> DeclaredNames::firstRepeat() const {
  if (!firstRepeat_) return std::nullopt;
  const std::string_view name = nameOf(*firstRepeat_);
  std::size_t first = 0;
  while (nameOf(first) != name) ++first;
  return Repeat{name, nameOf(first)};
}

std::vector<std::string_view> DeclaredNames::list(Type type) const {
  std::vector<std::string_view> names;
  for (std::size_t r = 0; r < recorded_.size(); ++r)
    if (recorded_[r].type() == type) names.push_back(nameOf(r));
  return names;
}

std::vector<std::string_view> DeclaredNames::merged() const {
  std::vector<std::string_view> all;
  all.reserve(recorded_.size());
  for (std::size_t t = 0; t < kTypeCount; ++t)
    for (std::string_view name : list(static_cast<Type>(t))) all.push_back(name);
  return all;
}

void duplicar(const DeclaredNames& names, Window& window, FindingSink* findings) {
  FindingWriter out(window, findings, AnalysisName::Syntactic, names.text());
  // The first name stands before the repeat, and places are counted in text
  // order.
  const auto repeat = [&] {
    const DeclaredNames::Repeat r = *names.firstRepeat();
    const Place first = out.placeOf(r.first);
    return Subject{r.name, out.placeOf(r.name), first};
  };
  out.writeAt(FindingKind::RepeatedNames, repeat, Decimal(*names.firstRepeatLine()).view());
  syntaxCorrectionPrompt(window);
}

void closingPhase(const DeclaredNames& names, Window& window, FindingSink* findings) {
  // The line is unset without a repeat or before index() has run; duplicar() reads the repeat
  // unchecked, so this test must come first.
  if (names.firstRepeatLine()) duplicar(names, window, findings);
}

}  // namespace velmaro
