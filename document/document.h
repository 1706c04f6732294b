// How document files and the editor's text become the analysis text: UTF-8,
// lines joined by CR LF. The window and the checker both go through here.
#pragma once

#include <QByteArray>
#include <QString>

#include "common/tuning.h"
#include "document/bytes.h"

namespace velmaro::document {

// The byte rules' own: one definition for the window, the checker and the page.
using Encoding = bytes::Encoding;
using LineEnds = bytes::LineEnds;

struct Decoded {
  QByteArray text;  // UTF-8, without a byte-order mark
  Encoding encoding;
  bool binary = false;  // bytes::looksBinary(): NUL bytes early on, and not UTF-16
};

// A UTF-8 byte-order mark means UTF-8 (bad sequences become U+FFFD); a UTF-16
// one (FF FE or FE FF) means UTF-16, little- or big-endian (a surrogate
// without its other half and an odd last byte become U+FFFD); otherwise
// valid UTF-8 is UTF-8; anything else is Windows-1252, where every byte maps
// to a character, so nothing is lost.
//
// Big texts are tested for valid UTF-8 and for their line ends in parts of
// about `partSize` bytes, several at once; 0 tests the text as one part.
inline constexpr qsizetype kPartSize = qsizetype(tuning::kDecodingPartSize);
Decoded decode(QByteArray bytes, qsizetype partSize = kPartSize);

// CR LF, a lone LF and a lone CR each become one CR LF, as the editor shows
// them as lines. A text that needs no change is handed back as it is.
QByteArray withCrLfLineEnds(QByteArray text, qsizetype partSize = kPartSize);

// UTF-8 as a QString, every character kept: unlike QString::fromUtf8(), a
// U+FEFF at the start stays (after a file's byte-order mark it is a character
// of the text), and bad sequences become U+FFFD.
QString fromUtf8(QByteArrayView utf8);

// The editor's text (lines separated by "\n") as the analyses read it.
QByteArray fromEditor(const QString& text);

// The editor document's raw text (QTextDocument::toRawText()) as the analyses
// read it. Blocks are separated by U+2029 and U+2028 breaks a line inside a
// block: both show as a new line, so both become CR LF. Everything else, the
// no-break space included, stays the character that the editor shows.
QByteArray fromEditorDocument(QString rawText);

struct Encoded {
  QByteArray bytes;
  Encoding encoding;  // Windows1252 or Utf8WithMark
};

// A text (UTF-8) as a document file's bytes: Windows-1252 when every
// character has a byte there, else UTF-8 with a byte-order mark, so nothing is
// lost. Windows-1252 bytes that would read back as other UTF-8 characters, or
// that start with a UTF-16 mark ("ÿþ", "þÿ"), are written as UTF-8 with a mark
// too: decode() must give the same text back.
Encoded encode(QByteArrayView text);

// The line ends that a decoded file holds, before withCrLfLineEnds: all CR LF,
// all a lone LF, all a lone CR, more than one of these, or no line end at all.
LineEnds lineEndsOf(QByteArrayView text, qsizetype partSize = kPartSize);

}  // namespace velmaro::document
