#include "syntax/names.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include <cstring>

#include "common/parallel.h"
#include "common/place.h"
#include "common/text.h"

namespace velmaro {

std::uint32_t DeclaredNames::hashOf(std::string_view name) {
  // Eight bytes at a time, mixed by multiplication; names are mostly short.
  std::uint64_t hash = name.size() * 0x9E3779B97F4A7C15ull;
  std::size_t pos = 0;
  for (; pos + 8 <= name.size(); pos += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + pos, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
  }
  std::uint64_t last = 0;
  for (std::size_t i = pos; i < name.size(); ++i)
    last |= std::uint64_t(static_cast<unsigned char>(name[i])) << (8 * (i - pos));
  hash = (hash ^ last) * 0xC4CEB9FE1A85EC53ull;
  return static_cast<std::uint32_t>(hash >> 32);
}

const DeclaredNames::Slot* DeclaredNames::find(std::string_view name, std::uint32_t hash) const {
  if (parts_.empty()) return nullptr;
  const Table& table = parts_[partOf(hash)].table;
  const std::size_t mask = table.size() - 1;
  const std::uint64_t shortName = shortForm(name);
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& s = table[slot];
    if (s.index == kEmpty) return nullptr;
    if (holds(s, name, hash, shortName)) return &s;
  }
}

void DeclaredNames::record(Type type, const Token& name) {
  assert(!name.text.empty() && name.text.data() >= text_.data() &&
         name.text.data() + name.text.size() <= text_.data() + text_.size());
  const auto place = static_cast<std::uint64_t>(name.text.data() - text_.data());
  recorded_.push_back({place << 8 | static_cast<std::uint8_t>(type)});
  firstBytes_[static_cast<unsigned char>(name.text[0])] = true;
}

void DeclaredNames::take(DeclaredNames&& later) {
  assert(later.text_.data() == text_.data());
  if (recorded_.empty())
    recorded_ = std::move(later.recorded_);
  else
    recorded_.insert(recorded_.end(), later.recorded_.begin(), later.recorded_.end());
  later.recorded_ = {};
  for (std::size_t b = 0; b < 256; ++b) firstBytes_[b] = firstBytes_[b] || later.firstBytes_[b];
}

std::size_t DeclaredNames::lineAt(std::size_t place) const {
  FilteredScanner scanner(text_);
  Token token;
  while (scanner.next(token) && token.text.data() < text_.data() + place) {
  }
  return token.line;
}

void DeclaredNames::grow(Part& part) {
  Table old(part.table.size() * 2);
  old.swap(part.table);
  const std::size_t mask = part.table.size() - 1;
  for (const Slot& s : old) {
    if (s.index == kEmpty) continue;
    std::size_t slot = s.hash & mask;
    while (part.table[slot].index != kEmpty) slot = (slot + 1) & mask;
    part.table[slot] = s;
  }
}

std::optional<std::size_t> DeclaredNames::indexPart(std::size_t part,
                                                    const std::vector<std::uint32_t>& hashes) {
  // A table grown from a few slots would be copied and faulted in again and
  // again, so it starts at the size that the part's distinct names will need.
  // Their number is estimated from the names whose hashes end in six zero
  // bits: a name and its repeats share a hash, so these are one in 64 of the
  // distinct names, however often each is repeated.
  std::vector<std::uint32_t> sample;
  for (const std::uint32_t hash : hashes)
    if ((hash & 63) == 0 && partOf(hash) == part) sample.push_back(hash);
  std::sort(sample.begin(), sample.end());
  const auto sampled = std::unique(sample.begin(), sample.end()) - sample.begin();
  Part& p = parts_[part];
  p.table.assign(std::bit_ceil(std::max<std::size_t>(std::size_t(sampled) * 64 * 2, 16)), Slot{});
  std::optional<std::size_t> firstRepeat;
  const auto insert = [&](std::size_t r) {
    const std::uint32_t hash = hashes[r];
    const std::string_view name = nameOf(recorded_[r]);
    const std::uint64_t shortName = shortForm(name);
    const std::size_t mask = p.table.size() - 1;
    std::size_t slot = hash & mask;
    while (p.table[slot].index != kEmpty && !holds(p.table[slot], name, hash, shortName))
      slot = (slot + 1) & mask;
    if (p.table[slot].index != kEmpty) {
      if (!firstRepeat) firstRepeat = r;
    } else {
      p.table[slot] = {hash, static_cast<std::uint32_t>(r), shortName};
      if (++p.distinct * 2 > p.table.size()) grow(p);
    }
  };

  // The slots are far apart in memory: ask for each one a few names ahead.
  constexpr std::size_t kAhead = 8;
  std::size_t ahead[kAhead];
  std::size_t members = 0;
  for (std::size_t r = 0; r < recorded_.size(); ++r) {
    if (partOf(hashes[r]) != part) continue;
#if defined(__GNUC__)
    __builtin_prefetch(&p.table[hashes[r] & (p.table.size() - 1)], 1);
#endif
    std::size_t& oldest = ahead[members++ % kAhead];
    if (members > kAhead) insert(oldest);
    oldest = r;
  }
  for (std::size_t m = members > kAhead ? members - kAhead : 0; m < members; ++m)
    insert(ahead[m % kAhead]);
  return firstRepeat;
}

void DeclaredNames::index() {
  firstRepeatLine_.reset();
  firstRepeat_.reset();
  // Few names, or one processor: the calling thread indexes them in one part.
  // Else a part per worker, their number rounded up to a power of two.
  constexpr std::size_t kParallelFrom = 1 << 16;
  const std::size_t workers = recorded_.size() >= kParallelFrom ? workerCount() : 1;
  partBits_ = static_cast<unsigned>(std::bit_width(workers - 1));
  parts_.assign(std::size_t(1) << partBits_, Part{});

  std::vector<std::uint32_t> hashes(recorded_.size());
  runEach(workers, [&](std::size_t w) {
    const std::size_t from = recorded_.size() * w / workers;
    const std::size_t to = recorded_.size() * (w + 1) / workers;
    for (std::size_t r = from; r < to; ++r) hashes[r] = hashOf(nameOf(recorded_[r]));
  });
  std::vector<std::optional<std::size_t>> repeats(parts_.size());
  runEach(parts_.size(), [&](std::size_t part) { repeats[part] = indexPart(part, hashes); });
  std::optional<std::size_t> firstRepeat;
  for (const auto& r : repeats)
    if (r && (!firstRepeat || *r < *firstRepeat)) firstRepeat = r;
  firstRepeat_ = firstRepeat;
  if (firstRepeat) firstRepeatLine_ = lineAt(recorded_[*firstRepeat].place());
}

std::optional<DeclaredNames::Repeat> DeclaredNames::firstRepeat() const {
  if (!firstRepeat_) return std::nullopt;
  const std::string_view name = nameOf(recorded_[*firstRepeat_]);
  return Repeat{name, nameOf(recorded_[find(name, hashOf(name))->index])};
}

std::vector<std::string_view> DeclaredNames::list(Type type) const {
  std::vector<std::string_view> names;
  for (const Recorded& r : recorded_)
    if (r.type() == type) names.push_back(nameOf(r));
  return names;
}

std::vector<std::string_view> DeclaredNames::merged() const {
  std::vector<std::string_view> all;
  all.reserve(recorded_.size());
  for (std::size_t t = 0; t < kTypeCount; ++t)
    for (std::string_view name : list(static_cast<Type>(t))) all.push_back(name);
  return all;
}

void syntaxCorrectionPrompt(Window& window) {
  correctionPrompt(window, "Existen expresiones invalidas", "¿Desea Corregirlos?");
}

void duplicar(const DeclaredNames& names, Window& window, FindingSink* findings) {
  window.revealPane();
  const Decimal line(*names.firstRepeatLine());
  const std::initializer_list<std::string_view> pieces{"Error......", line.view(),
                                                       " variables repetidas :", kLineEnd};
  if (findings) {
    const DeclaredNames::Repeat repeat = *names.firstRepeat();
    RecordWriter records(*findings, AnalysisName::Syntactic, names.text());
    window.appendToPane({records.join(pieces)});
    const Place first = records.placeOf(repeat.first);
    records.add(FindingKind::RepeatedNames, records.placeOf(repeat.name), repeat.name, first);
  } else {
    window.appendToPane(pieces);
  }
  syntaxCorrectionPrompt(window);
}

void closingPhase(const DeclaredNames& names, Window& window, FindingSink* findings) {
  if (names.firstRepeatLine()) duplicar(names, window, findings);
}

}  // namespace velmaro
