#include "syntax/names.h"

#include <cassert>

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
    if (s.hash == hash && sameName(nameOf(recorded_[s.index]), name)) return &s;
  }
}

void DeclaredNames::record(Type type, const Token& name) {
  assert(!name.text.empty() && name.text.data() >= text_.data() &&
         name.text.data() + name.text.size() <= text_.data() + text_.size());
  const auto place = static_cast<std::uint64_t>(name.text.data() - text_.data());
  recorded_.push_back({place << 8 | static_cast<std::uint8_t>(type)});
  firstBytes_[static_cast<unsigned char>(name.text[0])] = true;
}

std::size_t DeclaredNames::lineAt(std::size_t place) const {
  FilteredScanner scanner(text_);
  Token token;
  while (scanner.next(token) && token.text.data() < text_.data() + place) {
  }
  return token.line;
}

void DeclaredNames::grow() {
  std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.index == kEmpty) continue;
    std::size_t slot = s.hash & mask;
    while (slots_[slot].index != kEmpty) slot = (slot + 1) & mask;
    slots_[slot] = s;
  }
}

void DeclaredNames::index() {
  slots_.assign(16, Slot{});
  distinct_ = 0;
  firstRepeatLine_.reset();
  std::optional<std::size_t> firstRepeat;  // its place in the text

  // The slots are far apart in memory: ask for each one a few names ahead.
  constexpr std::size_t kAhead = 8;
  std::uint32_t hashes[kAhead];
  for (std::size_t i = 0; i < recorded_.size() + kAhead; ++i) {
    if (i >= kAhead) {
      const std::size_t r = i - kAhead;
      const std::string_view name = nameOf(recorded_[r]);
      const std::uint32_t hash = hashes[r % kAhead];
      const std::size_t mask = slots_.size() - 1;
      std::size_t slot = hash & mask;
      while (slots_[slot].index != kEmpty &&
             !(slots_[slot].hash == hash && sameName(nameOf(recorded_[slots_[slot].index]), name)))
        slot = (slot + 1) & mask;
      if (slots_[slot].index != kEmpty) {
        if (!firstRepeat) firstRepeat = recorded_[r].place();
      } else {
        slots_[slot] = {hash, static_cast<std::uint32_t>(r)};
        if (++distinct_ * 2 > slots_.size()) grow();
      }
    }
    if (i < recorded_.size()) {
      hashes[i % kAhead] = hashOf(nameOf(recorded_[i]));
#if defined(__GNUC__)
      __builtin_prefetch(&slots_[hashes[i % kAhead] & (slots_.size() - 1)], 1);
#endif
    }
  }
  if (firstRepeat) firstRepeatLine_ = lineAt(*firstRepeat);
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

void duplicar(std::size_t line, Window& window) {
  window.revealPane();
  window.appendToPane({"Error......", Decimal(line).view(), " variables repetidas :", kLineEnd});
  syntaxCorrectionPrompt(window);
}

void closingPhase(const DeclaredNames& names, Window& window) {
  if (auto line = names.firstRepeatLine()) duplicar(*line, window);
}

}  // namespace velmaro
