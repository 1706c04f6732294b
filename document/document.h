// How document files and the editor's text become the analysis text: UTF-8,
// lines joined by CR LF. The window and the checker both go through here.
#pragma once

#include <QByteArray>
#include <QString>

namespace velmaro::document {

enum class Encoding { Utf8WithMark, Utf8, Windows1252 };

struct Decoded {
  QByteArray text;  // UTF-8, without a byte-order mark
  Encoding encoding;
};

// A UTF-8 byte-order mark means UTF-8 (bad sequences become U+FFFD); otherwise
// valid UTF-8 is UTF-8; anything else is Windows-1252, where every byte maps to
// a character, so nothing is lost.
Decoded decode(QByteArray bytes);

// CR LF, a lone LF and a lone CR each become one CR LF, as the editor shows
// them as lines. A text that needs no change is handed back as it is.
QByteArray withCrLfLineEnds(QByteArray text);

// The editor's text (lines separated by "\n") as the analyses read it.
QByteArray fromEditor(const QString& text);

}  // namespace velmaro::document
