// A document file's bytes and the analysis text, by byte rules alone and with
// nothing but the standard library, for the page's WebAssembly engine. The
// same rules as document.h, whose Qt code the tests hold this against.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmaro::bytes {

// How a document file's bytes were read, and the line ends that a decoded
// text holds: all CR LF, all a lone LF, all a lone CR, more than one of
// these, or none at all. document.h and the checker use these same types.
enum class Encoding { Utf8WithMark, Utf8, Windows1252, Utf16Le, Utf16Be };
enum class LineEnds { CrLf, Lf, Cr, Mixed, None };

// How far into a file a NUL byte makes it look like no text at all.
inline constexpr std::size_t kBinaryProbe = 8 * 1024;

struct Decoded {
  std::string text;  // UTF-8, without a byte-order mark
  Encoding encoding;
  bool binary = false;  // NUL bytes in the first kBinaryProbe bytes, and not UTF-16
};

// A UTF-8 byte-order mark means UTF-8; a UTF-16 one (FF FE, little-endian,
// or FE FF, big-endian) means UTF-16; otherwise valid UTF-8 is UTF-8;
// anything else is Windows-1252, where every byte maps to a character. In
// UTF-8, every byte that starts no whole, valid sequence becomes one U+FFFD;
// in UTF-16, every surrogate without its other half, and an odd last byte.
Decoded decode(std::string_view bytes);

// Utf16Le or Utf16Be when the bytes start with that byte-order mark
// (two bytes, which the text leaves out), else nullopt.
std::optional<Encoding> utf16Mark(std::string_view bytes);

// Whether a file's bytes hold a NUL byte within their first kBinaryProbe
// bytes, as a word processor's document does and a text does not, with no
// UTF-16 mark (UTF-16 holds a NUL byte beside every ASCII character).
bool looksBinary(std::string_view bytes);

// CR LF, a lone LF and a lone CR each become one CR LF.
std::string withCrLfLineEnds(std::string_view text);

// The line ends that a decoded text holds, before withCrLfLineEnds.
LineEnds lineEndsOf(std::string_view text);

struct Encoded {
  std::string bytes;
  Encoding encoding;  // Windows1252 or Utf8WithMark
};

// A text (UTF-8) as a document file's bytes: Windows-1252 when every
// character has a byte there and the bytes read back as the same text (not
// as other UTF-8, nor as UTF-16 behind "ÿþ" or "þÿ"), else UTF-8 with a
// byte-order mark, so that decode() gives the text back.
Encoded encode(std::string_view text);

// The names that velmaro-check's machine-readable formats and the page give
// them: "utf-8", "utf-8-bom", "windows-1252", "utf-16le", "utf-16be";
// "crlf", "lf", "cr", "mixed", "none".
std::string_view nameOf(Encoding encoding);
std::string_view nameOf(LineEnds ends);

}  // namespace velmaro::bytes
