// JSON text written piece by piece, in standard C++, for the checker's
// outputs and the page's answers alike: outputs too big to build as one
// document, and texts laid out as Qt's writer lays them out (compact, and
// its escapes below), so that the checker's bytes stay those it always gave.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/number.h"

namespace velmaro::json {

// `utf8` as a JSON string, quotes included. Escaped as Qt's writer escapes:
// the quote, the backslash, \b \f \n \r \t and the other controls below the
// space as \u001f, in lower case; everything else is copied, but for the
// characters that a terminal or a viewer acts on without showing them (the
// C1 controls, the line and paragraph separators, the direction marks:
// isInvisibleControl), escaped the same way, \u202e. The string parses to
// the same characters either way.
void appendString(std::string& out, std::string_view utf8);
// The same without the quotes, for a string written in parts: parts cut
// between characters give escapes that join up to the whole string's.
void appendStringContent(std::string& out, std::string_view utf8);

// The same, a character at a time: the plain form that the one above is held to.
void appendStringContentPlain(std::string& out, std::string_view utf8);

// `"key":` followed by the string, or by the number.
void appendMember(std::string& out, std::string_view key, std::string_view utf8);
void appendMember(std::string& out, std::string_view key, std::uint64_t number);

// Objects and arrays written in order into a string, the commas between
// their members and items put in by the writer:
//
//   Writer(out).object().member("kind", id).key("lines").array().number(3)
//       .endArray().endObject();
//
// Written in parts (a big output handed on as it grows), each part has a
// writer of its own; `continued` says that a value of the same object or
// array stands before, so that the first one written gets its comma.
class Writer {
 public:
  explicit Writer(std::string& out, bool continued = false) : out_(out), first_(!continued) {}

  Writer& object() { return open('{'); }
  Writer& endObject() { return close('}'); }
  Writer& array() { return open('['); }
  Writer& endArray() { return close(']'); }
  Writer& key(std::string_view key) {
    separate();
    appendString(out_, key);
    out_ += ':';
    afterKey_ = true;
    return *this;
  }
  Writer& string(std::string_view utf8) {
    separate();
    appendString(out_, utf8);
    return *this;
  }
  Writer& number(std::uint64_t n) {
    separate();
    appendNumber(out_, n);
    return *this;
  }
  Writer& boolean(bool b) { return raw(b ? "true" : "false"); }
  Writer& null() { return raw("null"); }
  // A value, or members, already written as JSON.
  Writer& raw(std::string_view json) {
    separate();
    out_ += json;
    return *this;
  }

  Writer& member(std::string_view k, std::string_view utf8) { return key(k).string(utf8); }
  Writer& member(std::string_view k, const char* utf8) { return key(k).string(utf8); }
  Writer& member(std::string_view k, std::uint64_t n) { return key(k).number(n); }

  std::string& out() { return out_; }

 private:
  void separate() {
    if (afterKey_)
      afterKey_ = false;
    else if (!first_)
      out_ += ',';
    first_ = false;
  }
  Writer& open(char bracket) {
    separate();
    out_ += bracket;
    first_ = true;
    return *this;
  }
  Writer& close(char bracket) {
    out_ += bracket;
    first_ = false;
    return *this;
  }

  std::string& out_;
  bool first_;
  bool afterKey_ = false;
};

}  // namespace velmaro::json
