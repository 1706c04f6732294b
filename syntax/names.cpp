#include "syntax/names.h"

#include <cstring>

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

namespace {

// Names are short: a byte loop beats a call to memcmp.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

const DeclaredNames::Slot* DeclaredNames::find(std::string_view name, std::uint32_t hash) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& s = slots_[slot];
    if (s.index == kEmpty) return nullptr;
    if (s.hash == hash && sameName(recorded_[s.index].name, name)) return &s;
  }
}

void DeclaredNames::record(Type type, const Token& name) {
  recorded_.push_back({name.text, std::uint64_t(name.line) << 8 | static_cast<std::uint8_t>(type)});
  if (!name.text.empty()) firstBytes_[static_cast<unsigned char>(name.text[0])] = true;
}

void DeclaredNames::index() {
  std::size_t size = 16;
  while (size < recorded_.size() * 2) size *= 2;
  slots_.assign(size, Slot{});
  firstRepeatLine_.reset();
  const std::size_t mask = size - 1;

  // The slots are far apart in memory: ask for each one a few names ahead.
  constexpr std::size_t kAhead = 8;
  std::uint32_t hashes[kAhead];
  for (std::size_t i = 0; i < recorded_.size() + kAhead; ++i) {
    if (i >= kAhead) {
      const std::size_t r = i - kAhead;
      const std::uint32_t hash = hashes[r % kAhead];
      std::size_t slot = hash & mask;
      while (slots_[slot].index != kEmpty &&
             !(slots_[slot].hash == hash &&
               sameName(recorded_[slots_[slot].index].name, recorded_[r].name)))
        slot = (slot + 1) & mask;
      if (slots_[slot].index == kEmpty)
        slots_[slot] = {hash, static_cast<std::uint32_t>(r)};
      else if (!firstRepeatLine_)
        firstRepeatLine_ = recorded_[r].line();
    }
    if (i < recorded_.size()) {
      hashes[i % kAhead] = hashOf(recorded_[i].name);
#if defined(__GNUC__)
      __builtin_prefetch(&slots_[hashes[i % kAhead] & mask], 1);
#endif
    }
  }
}

std::vector<std::string_view> DeclaredNames::list(Type type) const {
  std::vector<std::string_view> names;
  for (const Recorded& r : recorded_)
    if (r.type() == type) names.push_back(r.name);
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

void duplicar(std::size_t line, Window& window) {
  window.revealPane();
  window.appendToPane({"Error......", Decimal(line).view(), " variables repetidas :", kLineEnd});
  syntaxCorrectionPrompt(window);
}

void closingPhase(const DeclaredNames& names, Window& window) {
  if (auto line = names.firstRepeatLine()) duplicar(*line, window);
}

}  // namespace velmaro
