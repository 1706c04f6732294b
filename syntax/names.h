// The names that a run's declarations record, per type and in recording order,
// with the lookup `declarado` and the repeated-names check.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "common/big_table.h"
#include "common/finding.h"
#include "common/window.h"
#include "syntax/name_hash.h"
#include "syntax/scanner.h"
#include "syntax/types.h"

namespace velmaro {

// Names are recorded during the declaration loop and looked up only after it,
// so the lookup index is built once, in one pass, when the loop has ended.
// Every name is a token of the analysis text and is kept as its place there.
class DeclaredNames {
 public:
  // The index's hashes take `key` (a test's own, or the process's).
  explicit DeclaredNames(std::string_view text, const NameHashKey& key = processNameHashKey())
      : text_(text), key_(key) {}
  std::string_view text() const { return text_; }

  // `name` must be a token of the text.
  void record(Type type, const Token& name) {
    assert(!name.text.empty() && name.text.data() >= text_.data() &&
           name.text.data() + name.text.size() <= text_.data() + text_.size());
    const auto place = static_cast<std::uint64_t>(name.text.data() - text_.data());
    assert(place >> 48 == 0);
    const std::uint64_t length = name.text.size() < 255 ? name.text.size() : 255;
    recorded_.push_back({place << 16 | length << 8 | static_cast<std::uint8_t>(type)});
    firstBytes_[static_cast<unsigned char>(name.text[0])] = true;
  }

  // Appends the names that `later` recorded, from a later part of the same
  // text.
  void take(DeclaredNames&& later);

  // Builds the lookup index and finds the first repeat; call it once the
  // recording is over. From `inPartsFrom` names on, a threaded build indexes
  // them in `parts` parts at once (0: one part below kSeveralPartsFrom names,
  // where threads cost more than they share, else as the processors allow).
  static constexpr std::size_t kInPartsFrom = tuning::kNamesInPartsFrom;
  static constexpr std::size_t kSeveralPartsFrom = tuning::kNamesSeveralPartsFrom;
  void index(std::size_t inPartsFrom = kInPartsFrom, std::size_t parts = 0);

  // Whether the index last built takes the keyed hash, having found the
  // fast one's searches too long; and the slots that the long searches of
  // that build went past.
  bool keyed() const { return keyed_; }
  std::size_t probes() const;

  // Whether the name stands in one of the five lists: exact, case-sensitive.
  bool declarado(std::string_view name) const { return declarado(name, ask(name)); }

  // A lookup asked for a little before its answer is needed, for a reader that
  // has many names to look up: asking finds where the name's search starts and
  // requests that memory, so that the answer finds it in the cache.
  class Lookup {
    friend class DeclaredNames;
    const std::uint64_t* slot_ = nullptr;  // none: no recorded name starts so
    std::uint64_t key_ = 0;
  };
  Lookup ask(std::string_view name) const {
    Lookup lookup;
    if (name.empty() || !firstBytes_[static_cast<unsigned char>(name[0])] || parts_.empty())
      return lookup;
    lookup.key_ = keyOf(name);
    const std::uint32_t hash = hashOf(name, lookup.key_);
    if (lookup.key_ & kLong) lookup.key_ = longKey(hash);
    const Part& part = parts_[partOf(hash)];
    lookup.slot_ = &part.table[part.start(hash, partBits_)];
#if defined(__GNUC__)
    __builtin_prefetch(lookup.slot_);
#endif
    return lookup;
  }
  // `asked` must be what ask(name) gave.
  bool declarado(std::string_view name, const Lookup& asked) const {
    if (!asked.slot_) return false;
    for (const std::uint64_t* slot = asked.slot_; *slot != kEmpty; ++slot)
      if (holds(*slot, asked.key_, name)) return true;
    return false;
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
  // A recorded name in eight bytes: where its token starts, its length (255
  // for a longer one, which is found again in the text) and its type in the
  // low byte. Repeated names in the thousands cost little.
  struct Recorded {
    std::uint64_t placeLengthAndType;
    Type type() const { return static_cast<Type>(placeLengthAndType & 0xFF); }
    std::size_t length() const { return static_cast<std::size_t>(placeLengthAndType >> 8 & 0xFF); }
    std::size_t place() const { return static_cast<std::size_t>(placeLengthAndType >> 16); }
  };
  std::string_view nameOf(std::size_t record) const {
    const Recorded r = recorded_[record];
    return r.length() < 255 ? text_.substr(r.place(), r.length()) : tokenAt(text_, r.place());
  }
  // The line of the token at `place`, counted as the scanner counts it.
  std::size_t lineAt(std::size_t place) const;

  // The index holds each distinct name once, as a key of eight bytes in a
  // slot placed by its hash (open addressing, searched forward). A name of up
  // to seven bytes is its own key: its bytes, and its length in the top byte,
  // so that its lookup never leaves the table. A longer name's key has the top
  // bit set, 23 bits of its hash and the index of its first record, through
  // which it is compared with the name in the text. Key 0 marks an empty slot.
  static constexpr std::uint64_t kEmpty = 0;
  static constexpr std::uint64_t kLong = std::uint64_t(1) << 63;
  static constexpr unsigned kRecordBits = 40;
  static constexpr std::uint64_t kRecordMask = (std::uint64_t(1) << kRecordBits) - 1;
  std::uint64_t keyOf(std::string_view name) const {
    if (name.size() > 7) return kLong;  // the hash and the record come in when it is stored
    // A token well inside the text is read in one load.
    const auto at = reinterpret_cast<std::uintptr_t>(name.data());
    const auto from = reinterpret_cast<std::uintptr_t>(text_.data());
    if (at < from || at + 8 > from + text_.size()) return nameWord(name);
    std::uint64_t word;
    std::memcpy(&word, name.data(), 8);
    word &= (std::uint64_t(1) << (8 * name.size())) - 1;
    return word | std::uint64_t(name.size()) << 56;
  }
  // A short name's key is all of it, and is what its hash mixes.
  std::uint32_t hashOf(std::string_view name, std::uint64_t key) const {
    if (keyed_) [[unlikely]]
      return key & kLong ? keyedNameHash(name, key_) : keyedWordHash(key, key_);
    return key & kLong ? fastNameHash(name, key_.seed) : fastWordHash(key, key_.seed);
  }
  // A long name's key with its hash: what a stored key must agree with
  // before the names are compared.
  static std::uint64_t longKey(std::uint32_t hash) {
    return kLong | std::uint64_t(hash & 0x7FFFFF) << kRecordBits;
  }
  // Whether the stored key `slot` is the name whose key is `key`.
  bool holds(std::uint64_t slot, std::uint64_t key, std::string_view name) const {
    if (!(key & kLong)) return slot == key;
    return (slot & ~kRecordMask) == key && nameOf(slot & kRecordMask) == name;
  }

  // The index is cut into parts by the top bits of the hash, so that many
  // names can be indexed on several threads, one part a thread; a name and
  // its repeats always fall in the same part. Within a part the hash's other
  // bits place the slot. A search runs forward and never wraps: the slots go
  // on past `size` as far as a search needs them, and the last one stays
  // empty.
  struct Part {
    std::vector<std::uint64_t, BigTableAllocator<std::uint64_t>> table;
    std::size_t size = 0;      // the slots that hashes place names in
    std::size_t distinct = 0;  // the names held
    std::size_t probes = 0;    // the slots that long searches went past
    bool flooded = false;      // whether those searches ran too long
    std::size_t start(std::uint32_t hash, unsigned partBits) const {
      return static_cast<std::size_t>((std::uint64_t(hash << partBits) * size) >> 32);
    }
  };
  std::size_t partOf(std::uint32_t hash) const {
    return static_cast<std::size_t>((std::uint64_t(hash) << partBits_) >> 32);
  }
  // An empty part of `size` slots.
  static void clear(Part& part, std::size_t size);
  // Stores `key` in the first empty slot from `slot` on.
  static void put(Part& part, std::size_t slot, std::uint64_t key) {
    while (part.table[slot] != kEmpty) ++slot;
    part.table[slot] = key;
    if (slot + 1 == part.table.size()) part.table.push_back(kEmpty);
    ++part.distinct;
  }
  // Adds record r, its name with its key and hash, to its part; false when an
  // equal name is already there. Inline: the index calls it once a name.
  // Once the part is flooded the rest of its records are passed over, and
  // the build is thrown away.
  bool insert(Part& part, std::size_t r, std::string_view name, std::uint64_t key,
              std::uint32_t hash) {
    assert(r <= kRecordMask);
    if (part.flooded) [[unlikely]]
      return true;
    if (key & kLong) key = longKey(hash);
    const std::size_t start = part.start(hash, partBits_);
    std::size_t slot = start;
    for (; part.table[slot] != kEmpty; ++slot)
      if (holds(part.table[slot], key, name)) {
        if (slot - start > kLongSearch) [[unlikely]]
          searchedLong(part, r, slot - start);
        return false;
      }
    if (slot - start > kLongSearch) [[unlikely]]
      searchedLong(part, r, slot - start);
    put(part, slot, key & kLong ? key | r : key);
    if (part.distinct * 4 > part.size * 3) grow(part);
    return true;
  }
  // Counts a long search, of record r, that went past `probes` slots. In a
  // table at most three quarters full, whose names a hash the text cannot
  // steer has placed, a search averages a few slots and seldom goes past
  // kLongSearch; long ones adding up to many slots for each record so far
  // are the sign of names chosen to collide under the fast hash. (A part
  // holds some of the records up to r: in parts, the bound is looser.) The
  // short searches are not counted: a count in memory beside the table's
  // writes slows the loop that the index spends its time in.
  static constexpr std::size_t kLongSearch = 64;
  void searchedLong(Part& part, std::size_t r, std::size_t probes) const {
    constexpr std::size_t kProbesPerRecord = 16, kProbesAtFirst = 4096;
    part.probes += probes;
    part.flooded = !keyed_ && part.probes > kProbesPerRecord * (r + 1) + kProbesAtFirst;
  }
  // Three quarters full: twice the slots, each name placed again.
  void grow(Part& part) const;
  // The plain index: one part, the names in recording order; false when a
  // part was flooded and left unfinished.
  bool indexInOrder();
  // The same index and repeat in `parts` parts, on several threads.
  bool indexInParts(std::size_t parts);
  // Sets the first repeat's record and line.
  void setFirstRepeat(std::optional<std::size_t> record);

  std::string_view text_;
  NameHashKey key_;
  bool keyed_ = false;  // the keyed hash in place of the fast one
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

}  // namespace velmaro
