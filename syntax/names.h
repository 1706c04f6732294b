// The names that a run's declarations record, per type and in recording order,
// with the lookup `declarado` and the repeated-names check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/big_table.h"
#include "common/finding.h"
#include "common/window.h"
#include "syntax/scanner.h"

namespace velmaro {

// The five types, in the order of their keywords' dispatch and of the merge.
enum class Type : std::uint8_t { Int, Float, Double, Char, String };
inline constexpr std::size_t kTypeCount = 5;
inline constexpr std::string_view kTypeKeywords[kTypeCount] = {"int", "float", "double", "char",
                                                               "String"};

// Names are recorded during the declaration loop and looked up only after it,
// so the lookup index is built once, in one pass, when the loop has ended.
// Every name is a token of the analysis text and is kept as its place there.
class DeclaredNames {
 public:
  explicit DeclaredNames(std::string_view text) : text_(text) {}
  std::string_view text() const { return text_; }

  // `name` must be a token of the text.
  void record(Type type, const Token& name);

  // Appends the names that `later` recorded, from a later part of the same
  // text.
  void take(DeclaredNames&& later);

  // Builds the lookup index; call it once the recording is over.
  void index();

  // Whether the name stands in one of the five lists: exact, case-sensitive.
  bool declarado(std::string_view name) const {
    return mayBeRecorded(name) && find(name, hashOf(name)) != nullptr;
  }

  // For a reader that looks names up a little ahead of time: whether the name
  // can be recorded at all (a cheap test), its hash, a request to bring its
  // slot into the cache, and the lookup with the hash already known.
  bool mayBeRecorded(std::string_view name) const {
    return !name.empty() && firstBytes_[static_cast<unsigned char>(name[0])];
  }
  static std::uint32_t hashOf(std::string_view name);
  void prefetch(std::uint32_t hash) const {
#if defined(__GNUC__)
    if (parts_.empty()) return;
    const Table& table = parts_[partOf(hash)].table;
    __builtin_prefetch(&table[hash & (table.size() - 1)]);
#endif
  }
  bool declarado(std::string_view name, std::uint32_t hash) const {
    return mayBeRecorded(name) && find(name, hash) != nullptr;
  }

  // The line of the first recorded name that repeats one recorded before it.
  std::optional<std::size_t> firstRepeatLine() const {
    return firstRepeatLine_;
  }
  // That name, and the first recorded name equal to it, as tokens of the text.
  struct Repeat {
    std::string_view name;
    std::string_view first;
  };
  std::optional<Repeat> firstRepeat() const;

  // One type's list (List4 ... List8) and the merge of all five (List9).
  std::vector<std::string_view> list(Type type) const;
  std::vector<std::string_view> merged() const;

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  // A recorded name in eight bytes: where its token starts, and its type in
  // the low byte. Repeated names in the thousands cost little.
  struct Recorded {
    std::uint64_t placeAndType;
    Type type() const { return static_cast<Type>(placeAndType & 0xFF); }
    std::size_t place() const { return static_cast<std::size_t>(placeAndType >> 8); }
  };
  std::string_view nameOf(const Recorded& r) const {
    return tokenAt(text_, r.place());
  }
  // The line of the token at `place`, counted as the scanner counts it.
  std::size_t lineAt(std::size_t place) const;
  // A name of up to seven bytes as one word, its length in the top byte; 0
  // for a longer name.
  static std::uint64_t shortForm(std::string_view name) {
    if (name.size() > 7) return 0;
    std::uint64_t word = std::uint64_t(name.size()) << 56;
    for (std::size_t i = 0; i < name.size(); ++i)
      word |= std::uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
    return word;
  }
  // One slot per distinct name, open addressing: the index of its first record,
  // half of its hash, which places the slot and spares most probes a look at
  // the name, and the name's short form, so that a lookup of a short name
  // never leaves the table: reading the record and then the name in the text
  // would cost two more cache misses in a big index.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t index = kEmpty;
    std::uint64_t shortName = 0;
  };
  // Whether the slot holds `name`, whose hash and short form are given.
  bool holds(const Slot& s, std::string_view name, std::uint32_t hash,
             std::uint64_t shortName) const {
    if (s.hash != hash || s.shortName != shortName) return false;
    return shortName != 0 || nameOf(recorded_[s.index]) == name;
  }
  using Table = std::vector<Slot, BigTableAllocator<Slot>>;
  // The index is cut into parts by the top bits of the hash, so that many
  // names can be indexed on several threads, one part a thread. A name and
  // its repeats always fall in the same part.
  struct Part {
    Table table;
    std::size_t distinct = 0;
  };
  std::size_t partOf(std::uint32_t hash) const {
    return static_cast<std::size_t>((std::uint64_t(hash) << partBits_) >> 32);
  }
  // Indexes, in recording order, the records whose hashes fall in the part;
  // answers the first of them that repeats an earlier name.
  std::optional<std::size_t> indexPart(std::size_t part, const std::vector<std::uint32_t>& hashes);
  static void grow(Part& part);
  // The slot that holds the name, or nullptr.
  const Slot* find(std::string_view name, std::uint32_t hash) const;

  std::string_view text_;
  std::vector<Recorded> recorded_;
  std::vector<Part> parts_;
  unsigned partBits_ = 0;
  bool firstBytes_[256] = {};  // the first bytes of all recorded names
  std::optional<std::size_t> firstRepeatLine_;
  std::optional<std::size_t> firstRepeat_;  // the record of that name
};

// After a declaration loop that ran out of tokens: reports repeated names,
// with their record when `findings` is given.
void closingPhase(const DeclaredNames& names, Window& window, FindingSink* findings = nullptr);

// The repeated-names line of names that hold a repeat, and the correction
// prompt; the line's record goes to `findings` when given.
void duplicar(const DeclaredNames& names, Window& window, FindingSink* findings = nullptr);

// The correction prompt of the syntactic analysis.
void syntaxCorrectionPrompt(Window& window);

}  // namespace velmaro
