// JSON text written piece by piece, for outputs too big to build as one
// QJsonDocument: the structure (braces, commas, numbers) is laid out here,
// and so is every string, in the layout of Qt's writer (the escapes below);
// small objects of fixed texts are written by Qt's writer itself.
#pragma once

#include <QJsonObject>

#include <cstdint>
#include <string>
#include <string_view>

namespace velmaro::cli {

// `utf8` as a JSON string, quotes included. Escaped as Qt's writer escapes:
// the quote, the backslash, \b \f \n \r \t and the other controls below the
// space as \u001f, in lower case; everything else is copied, but for the
// characters that a terminal or a viewer acts on without showing them (the
// C1 controls, the line and paragraph separators, the direction marks:
// isInvisibleControl), escaped the same way, \u202e. The string parses to
// the same characters either way.
void appendJsonString(std::string& out, std::string_view utf8);
// The same without the quotes, for a string written in parts: parts cut
// between characters give escapes that join up to the whole string's.
void appendJsonStringContent(std::string& out, std::string_view utf8);

// The same, a character at a time: the plain form that the one above is held to.
void appendJsonStringContentPlain(std::string& out, std::string_view utf8);

// `"key":` followed by the string, or by the number.
void appendJsonMember(std::string& out, std::string_view key, std::string_view utf8);
void appendJsonMember(std::string& out, std::string_view key, std::uint64_t number);

// The members of `object`, as Qt writes them, without the braces; nothing
// for an empty object. For objects whose strings are the checker's own
// words and ASCII names only: other strings go through appendJsonString.
void appendJsonMembers(std::string& out, const QJsonObject& object);

}  // namespace velmaro::cli
