// Document bytes to the analysis text: decoding, then line ends.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checks.h"
#include "document/document.h"

namespace {

using namespace velmaro::fuzz;
using velmaro::document::decode;
using velmaro::document::Encoding;
using velmaro::document::withCrLfLineEnds;

std::string_view view(const QByteArray& b) {
  return {b.constData(), static_cast<std::size_t>(b.size())};
}

constexpr std::string_view kMark = "\xEF\xBB\xBF";
// The slices in which large files are decoded.
constexpr std::size_t kSlice = std::size_t(1) << 20;

// Windows-1252 for 0x80 to 0x9F; the five undefined bytes keep their C1 code.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t windows1252(unsigned char b) {
  return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b;
}

std::string asciiOnly(std::string_view s) {
  std::string out;
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x80) out += c;
  return out;
}

void checkDecoded(std::string_view bytes) {
  const auto decoded = decode(QByteArray(bytes.data(), qsizetype(bytes.size())));
  const std::string_view text = view(decoded.text);
  require(isUtf8(text), "decoded text is well-formed UTF-8", text);

  if (bytes.substr(0, 3) == kMark) {
    require(decoded.encoding == Encoding::Utf8WithMark, "a byte-order mark means UTF-8");
    const std::string_view rest = bytes.substr(3);
    if (isUtf8(rest))
      require(text == rest, "valid UTF-8 behind the mark comes back as it is", text);
    else  // a bad sequence becomes U+FFFD and never swallows the ASCII after it
      require(asciiOnly(text) == asciiOnly(rest), "bad sequences keep the ASCII around them", text);
  } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    require(decoded.encoding == (bytes[0] == '\xFF' ? Encoding::Utf16Le : Encoding::Utf16Be),
            "a UTF-16 mark means UTF-16 of that byte order");
    // Every two bytes give at least a character, and at most one of four UTF-8 bytes.
    const auto points = utf8CodePoints(text);
    const std::size_t units = (bytes.size() - 1) / 2;
    require(
        points->size() <= units && points->size() >= units - units / 2 && text.size() <= 3 * units,
        "UTF-16 gives a character for each unit or pair", text);
    require(!decoded.binary, "a UTF-16 file is not binary");
  } else if (isUtf8(bytes)) {
    require(decoded.encoding == Encoding::Utf8, "valid UTF-8 is read as UTF-8");
    require(text == bytes, "valid UTF-8 without a mark comes back unchanged", text);
  } else {
    require(decoded.encoding == Encoding::Windows1252, "anything else is Windows-1252");
    const auto points = utf8CodePoints(text);
    require(points->size() == bytes.size(), "one character per Windows-1252 byte", text);
    for (std::size_t i = 0; i < bytes.size(); ++i)
      require((*points)[i] == windows1252(static_cast<unsigned char>(bytes[i])),
              "each byte is its Windows-1252 character", text);
  }
}

// The same bytes behind enough ASCII to put them across the first slice
// boundary: the slicing must not change how they decode.
void checkAcrossSlices(std::string_view body, bool marked, std::size_t shift) {
  // The padding would hide a mark.
  if (!marked &&
      (body.substr(0, 3) == kMark || body.starts_with("\xFF\xFE") || body.starts_with("\xFE\xFF")))
    return;
  std::string plain(marked ? kMark : "");
  plain += body;
  std::string big(marked ? kMark : "");
  big.append(kSlice - shift, 'a');
  big += body;
  const QByteArray small = decode(QByteArray(plain.data(), qsizetype(plain.size()))).text;
  const QByteArray large = decode(QByteArray(big.data(), qsizetype(big.size()))).text;
  require(large.size() == qsizetype(kSlice - shift) + small.size() &&
              view(large).substr(kSlice - shift) == view(small),
          "a slice boundary does not change the decoding", view(small));
}

// Every CR, LF and CR LF becomes one CR LF; nothing else changes.
std::string crLfReference(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out += "\r\n";
    } else {
      out += s[i];
    }
  }
  return out;
}

void checkLineEnds(std::string_view text) {
  const QByteArray ended = withCrLfLineEnds(QByteArray(text.data(), qsizetype(text.size())));
  const std::string_view out = view(ended);
  require(out == crLfReference(text), "line ends become CR LF, the rest unchanged", out);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r') require(i + 1 < out.size() && out[i + 1] == '\n', "a CR has its LF", out);
    if (out[i] == '\n') require(i > 0 && out[i - 1] == '\r', "an LF has its CR", out);
  }
  require(view(withCrLfLineEnds(ended)) == out, "CR LF line ends are left alone", out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkDecoded(bytes);
  checkLineEnds(bytes);  // the line-end step on any bytes, not only decoded ones

  const QByteArray text = decode(QByteArray(bytes.data(), qsizetype(bytes.size()))).text;
  checkLineEnds(view(text));

  // Tested in parts of a few bytes, the text decodes and its line ends read
  // as when tested whole.
  const qsizetype partSize = qsizetype(1 + size % 7);
  const QByteArray input(bytes.data(), qsizetype(bytes.size()));
  const auto whole = decode(input, 0), inParts = decode(input, partSize);
  require(inParts.text == whole.text && inParts.encoding == whole.encoding,
          "decoding in parts gives the whole decoding", bytes);
  require(
      withCrLfLineEnds(input, partSize) == withCrLfLineEnds(input, 0) &&
          velmaro::document::lineEndsOf(text, partSize) == velmaro::document::lineEndsOf(text, 0),
      "line ends tested in parts read as tested whole", bytes);

  // The editor's way in and the document's way out agree with the file's.
  // (QString::fromUtf8 drops a U+FEFF at the very start, as from a second mark.)
  const QString unicode = QString::fromUtf8(text);
  if (!text.startsWith(kMark.data()))
    require(view(velmaro::document::fromEditor(unicode)) == crLfReference(view(text)),
            "the editor's text reads as the file's", view(text));
  const auto encoded = velmaro::document::encode(text);
  require(decode(encoded.bytes).text == text, "a saved text reads back the same", view(text));

  // One input in 64 (picked by its first byte) also crosses a slice boundary.
  if (size >= 2 && (data[0] & 0x3F) == 0x3F)
    checkAcrossSlices(bytes.substr(2), data[1] & 0x80, data[1] & 0x07);
  return 0;
}
