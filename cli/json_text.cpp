#include "cli/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <charconv>

namespace velmaro::cli {

namespace {

// What Qt's writer escapes: the quote, the backslash and the control
// characters below the space. Everything else, UTF-8 included, it copies.
bool needsEscape(std::string_view utf8) {
  return std::any_of(utf8.begin(), utf8.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
  });
}

// Big strings go through Qt a slice at a time, each cut before a byte that
// starts a character, so that no UTF-16 copy of the whole string is made.
void appendEscaped(std::string& out, std::string_view utf8) {
  constexpr std::size_t kSlice = 1 << 20;
  out += '"';
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t end = std::min(utf8.size(), pos + kSlice);
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    const std::string_view slice = utf8.substr(pos, end - pos);
    const QByteArray json =
        QJsonDocument(QJsonArray{QString::fromUtf8(slice.data(), qsizetype(slice.size()))})
            .toJson(QJsonDocument::Compact);
    // ["…"]: the string without its brackets and quotes.
    out.append(json.constData() + 2, std::size_t(json.size()) - 4);
    pos = end;
  }
  out += '"';
}

}  // namespace

void appendJsonString(std::string& out, std::string_view utf8) {
  if (needsEscape(utf8)) {
    appendEscaped(out, utf8);
    return;
  }
  out += '"';
  out.append(utf8);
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
