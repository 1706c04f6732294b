// An analysis table: an ordered sequence of strings, kept in the order in
// which they were appended; an entry may be empty or a single space, and may
// repeat another.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmaro {

class Table {
 public:
  std::size_t count() const { return entries_.size(); }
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
  Table tokens;                         // List10, and List11: the same tokens
  std::vector<std::size_t> tokenLines;  // the line of each filtered token
  Table names[5];                       // List4 ... List8: int, float, double, char, String
  Table allNames;                       // List9
};

}  // namespace velmaro
