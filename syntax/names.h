// The names that a run's declarations record, per type and in recording order,
// with the lookup `declarado` and the repeated-names check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/window.h"
#include "syntax/scanner.h"

namespace velmaro {

enum class Type : std::uint8_t { Int, Float, Double, Char, String };
inline constexpr std::size_t kTypeCount = 5;

class DeclaredNames {
 public:
  void record(Type type, const Token& name);

  // Whether the name stands in one of the five lists: exact, case-sensitive.
  bool declarado(std::string_view name) const { return find(name) != kEmpty; }

  // The line of the first recorded name that repeats one recorded before it.
  std::optional<std::size_t> firstRepeatLine() const { return firstRepeatLine_; }

  // One type's list (List4 ... List8) and the merge of all five (List9).
  std::vector<std::string_view> list(Type type) const;
  std::vector<std::string_view> merged() const;

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  std::uint32_t find(std::string_view name) const;
  void grow();

  struct Recorded {
    std::string_view name;
    Type type;
  };
  std::vector<Recorded> recorded_;
  // Open addressing over indexes of recorded_, one slot per distinct name.
  std::vector<std::uint32_t> slots_;
  std::size_t distinct_ = 0;
  std::optional<std::size_t> firstRepeatLine_;
};

// After a declaration loop that ran out of tokens: reports repeated names.
void closingPhase(const DeclaredNames& names, Window& window);

// The repeated-names line and the correction prompt.
void duplicar(std::size_t line, Window& window);

// The correction prompt of the syntactic analysis.
void syntaxCorrectionPrompt(Window& window);

}  // namespace velmaro
