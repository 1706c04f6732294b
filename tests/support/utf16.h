// A text as an editor saves it as "Unicode": UTF-16 behind its byte-order
// mark, in either byte order, for the tests of what reads such files.
#pragma once

#include <QByteArray>
#include <QString>

namespace velmaro::test {

inline QByteArray utf16(const QString& text, bool bigEndian) {
  QByteArray bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const QChar c : text) {
    const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

}  // namespace velmaro::test
