// An analysis table: an ordered sequence of strings in which a read outside the
// table yields the empty string, and a write at the count appends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmaro {

class Table {
 public:
  std::size_t count() const { return entries_.size(); }
  // Positions are signed so that a read before the first entry is plain.
  std::string_view read(std::ptrdiff_t position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= entries_.size()) return {};
    return entries_[static_cast<std::size_t>(position)];
  }
  void write(std::size_t position, std::string_view entry) {
    if (position < entries_.size())
      entries_[position] = entry;
    else if (position == entries_.size())
      entries_.emplace_back(entry);
  }
  void append(std::string_view entry) { entries_.emplace_back(entry); }
  void clear() { entries_.clear(); }
  const std::vector<std::string>& entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
};

// The tables of one syntactic analysis run, as the run leaves them. The
// analyses themselves stream the text; these are filled only when a caller
// asks to see them (the checker's --tables and the tests).
struct AnalysisTables {
  Table rawTokens;                      // List2
  std::vector<std::size_t> rawLines;    // List3
  Table tokens;                         // List10
  std::vector<std::size_t> tokenLines;  // the line of each filtered token
  Table statementTokens;                // List11
  Table names[5];                       // List4 ... List8: int, float, double, char, String
  Table allNames;                       // List9
};

}  // namespace velmaro
