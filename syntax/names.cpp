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

void DeclaredNames::record(Type type, const Token& name) {
  recorded_.push_back({name.text, type});
  if (!name.text.empty()) firstBytes_[static_cast<unsigned char>(name.text[0])] = true;
  const std::uint32_t hash = hashOf(name.text);
  if (find(name.text, hash)) {
    if (!firstRepeatLine_) firstRepeatLine_ = name.line;
    return;
  }
  if ((distinct_ + 1) * 2 > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  while (slots_[slot].index != kEmpty) slot = (slot + 1) & mask;
  slots_[slot] = {hash, static_cast<std::uint32_t>(recorded_.size() - 1)};
  ++distinct_;
}

std::vector<std::string_view> DeclaredNames::list(Type type) const {
  std::vector<std::string_view> names;
  for (const Recorded& r : recorded_)
    if (r.type == type) names.push_back(r.name);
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
