#include "cli/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <charconv>
#include <cstring>
#include <unordered_map>

namespace velmaro::cli {

namespace {

// What Qt's writer escapes: the quote, the backslash and the control
// characters below the space, all of them ASCII. Everything else, UTF-8
// included, it copies as it is.
bool needsEscape(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
}

// Qt's escape of a run of characters that need it. Such runs are short and
// few (a CR LF, a quote), so Qt's answers are remembered.
const std::string& escaped(std::string_view run) {
  thread_local std::unordered_map<std::string, std::string> known;
  auto found = known.find(std::string(run));
  if (found != known.end()) return found->second;
  if (known.size() > 1024) known.clear();
  const QByteArray json =
      QJsonDocument(QJsonArray{QString::fromLatin1(run.data(), qsizetype(run.size()))})
          .toJson(QJsonDocument::Compact);
  // ["…"]: the string without its brackets and quotes.
  return known.emplace(std::string(run), std::string(json.constData() + 2, json.size() - 4))
      .first->second;
}

// Where the first character at or after `pos` that needs an escape stands,
// eight bytes tested at a time; the size when there is none.
std::size_t nextToEscape(std::string_view s, std::size_t pos) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  const auto hasZeroByte = [](std::uint64_t w) { return (w - kOnes) & ~w & kHighs; };
  for (; pos + 8 <= s.size(); pos += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + pos, 8);
    const std::uint64_t below = (w - kOnes * 0x20) & ~w & kHighs;  // a byte under 0x20
    if (below | hasZeroByte(w ^ (kOnes * '"')) | hasZeroByte(w ^ (kOnes * '\\'))) break;
  }
  while (pos < s.size() && !needsEscape(s[pos])) ++pos;
  return pos;
}

}  // namespace

void appendJsonStringContent(std::string& out, std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t end = nextToEscape(utf8, pos);
    out.append(utf8.substr(pos, end - pos));
    pos = end;
    while (end < utf8.size() && needsEscape(utf8[end]) && end - pos < 16) ++end;
    if (end > pos) out.append(escaped(utf8.substr(pos, end - pos)));
    pos = end;
  }
}

void appendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  appendJsonStringContent(out, utf8);
  out += '"';
}

void appendJsonMember(std::string& out, std::string_view key, std::string_view utf8) {
  appendJsonString(out, key);
  out += ':';
  appendJsonString(out, utf8);
}

void appendJsonMember(std::string& out, std::string_view key, std::uint64_t number) {
  appendJsonString(out, key);
  out += ':';
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

void appendJsonMembers(std::string& out, const QJsonObject& object) {
  if (object.isEmpty()) return;
  const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
  out.append(json.constData() + 1, std::size_t(json.size()) - 2);
}

}  // namespace velmaro::cli
