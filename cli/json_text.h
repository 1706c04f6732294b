// JSON text written piece by piece, for outputs too big to build as one
// QJsonDocument: the structure (braces, commas, numbers) is laid out here, and
// every string and every object is written by Qt's JSON writer.
#pragma once

#include <QJsonObject>

#include <cstdint>
#include <string>
#include <string_view>

namespace velmaro::cli {

// `utf8` as a JSON string, quotes included, exactly as Qt writes it: the runs
// of characters that Qt copies are copied, and Qt escapes the others.
void appendJsonString(std::string& out, std::string_view utf8);
// The same without the quotes, for a string written in parts: any cut of
// the string gives parts whose escapes join up to the whole string's.
void appendJsonStringContent(std::string& out, std::string_view utf8);

// `"key":` followed by the string.
void appendJsonMember(std::string& out, std::string_view key, std::string_view utf8);
void appendJsonMember(std::string& out, std::string_view key, std::uint64_t number);

// The members of `object`, as Qt writes them, without the braces; nothing
// for an empty object.
void appendJsonMembers(std::string& out, const QJsonObject& object);

}  // namespace velmaro::cli
