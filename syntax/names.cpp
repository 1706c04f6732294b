#include "syntax/names.h"

#include <functional>

#include "common/text.h"

namespace velmaro {

namespace {

std::size_t hashOf(std::string_view name) {
  return std::hash<std::string_view>{}(name);
}

}  // namespace

std::uint32_t DeclaredNames::find(std::string_view name) const {
  if (slots_.empty()) return kEmpty;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hashOf(name) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t index = slots_[slot];
    if (index == kEmpty || recorded_[index].name == name) return index;
  }
}

void DeclaredNames::grow() {
  std::vector<std::uint32_t> old(slots_.empty() ? 16 : slots_.size() * 2, kEmpty);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint32_t index : old) {
    if (index == kEmpty) continue;
    std::size_t slot = hashOf(recorded_[index].name) & mask;
    while (slots_[slot] != kEmpty) slot = (slot + 1) & mask;
    slots_[slot] = index;
  }
}

void DeclaredNames::record(Type type, const Token& name) {
  recorded_.push_back({name.text, type});
  if ((distinct_ + 1) * 2 > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hashOf(name.text) & mask;
  while (slots_[slot] != kEmpty) {
    if (recorded_[slots_[slot]].name == name.text) {
      if (!firstRepeatLine_) firstRepeatLine_ = name.line;
      return;
    }
    slot = (slot + 1) & mask;
  }
  slots_[slot] = static_cast<std::uint32_t>(recorded_.size() - 1);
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
