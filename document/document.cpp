#include "document/document.h"

#include <QByteArrayView>
#include <QStringDecoder>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <QStringEncoder>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "common/parallel.h"
#include "common/text.h"
#include "document/decoding_parts.h"

namespace velmaro::document {

namespace {

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

// Decodes in slices so that a large file never lives as UTF-16 all at once.
// The decoder is stateless and a slice never ends inside a UTF-8 sequence, so
// a sequence cut short by the end of the text becomes U+FFFD like any other.
QByteArray toUtf8(QStringDecoder&& decoder, QByteArrayView bytes) {
  constexpr qsizetype kSlice = qsizetype(tuning::kDecodingSlice);
  QByteArray out;
  out.reserve(bytes.size());
  for (qsizetype pos = 0; pos < bytes.size();) {
    qsizetype end = qMin(pos + kSlice, bytes.size());
    if (end < bytes.size()) {
      // The last byte of the slice that is no continuation byte: when it is a
      // lead byte whose sequence reaches past the slice, the slice ends before
      // it. Stray continuation bytes after a whole sequence stay where they are.
      qsizetype lead = end - 1;
      while (lead > end - 4 && lead > pos && isContinuationByte(uchar(bytes[lead]))) --lead;
      if (lead > pos && lead + qsizetype(announcedLength(uchar(bytes[lead]))) > end) end = lead;
    }
    out.append(QString(decoder.decode(bytes.sliced(pos, end - pos))).toUtf8());
    pos = end;
  }
  return out;
}

constexpr auto kFlags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;

// UTF-16 behind its mark, in slices as above, each of an even length and
// never ending between the halves of a pair. The toolkit's decoder keeps a
// lone surrogate, which QString::toUtf8() would write as "?", and drops an
// odd last byte when it is all there is: both become U+FFFD here.
QByteArray fromUtf16(QByteArrayView bytes, Encoding encoding) {
  const bool oddLastByte = bytes.size() % 2 != 0;
  if (oddLastByte) bytes.chop(1);
  constexpr qsizetype kSlice = qsizetype(tuning::kDecodingSlice);
  const bool bigEndian = encoding == Encoding::Utf16Be;
  QStringDecoder decoder(bigEndian ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE, kFlags);
  const auto isHighAt = [&](qsizetype at) {
    return (uchar(bytes[bigEndian ? at : at + 1]) & 0xFC) == 0xD8;
  };
  QByteArray out;
  out.reserve(bytes.size());
  for (qsizetype pos = 0; pos < bytes.size();) {
    qsizetype end = qMin(pos + kSlice, bytes.size());
    if (end < bytes.size() && end - 2 > pos && isHighAt(end - 2)) end -= 2;
    QString part = decoder.decode(bytes.sliced(pos, end - pos));
    for (qsizetype i = 0; i < part.size(); ++i) {
      if (part[i].isHighSurrogate() && i + 1 < part.size() && part[i + 1].isLowSurrogate())
        ++i;
      else if (part[i].isSurrogate())
        part[i] = QChar::ReplacementCharacter;
    }
    out.append(part.toUtf8());
    pos = end;
  }
  if (oddLastByte) out.append("\xEF\xBF\xBD");
  return out;
}

#if defined(__SSE2__)
// The length of the leading part of the text in which every line end is CR LF,
// 64 bytes at a time; the caller finishes the last few bytes. Each byte is
// held against the one before it, read again from one byte earlier: an LF
// where and only where a CR stands before it.
qsizetype crLfPrefix(const char* data, qsizetype size) {
  if (size == 0 || data[0] == '\n') return 0;
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  const auto unpaired = [&](const char* at) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1));
    return _mm_xor_si128(_mm_cmpeq_epi8(here, lf), _mm_cmpeq_epi8(before, cr));
  };
  qsizetype pos = 1;
  for (; pos + 64 <= size; pos += 64) {
    const __m128i bad =
        _mm_or_si128(_mm_or_si128(unpaired(data + pos), unpaired(data + pos + 16)),
                     _mm_or_si128(unpaired(data + pos + 32), unpaired(data + pos + 48)));
    if (_mm_movemask_epi8(bad) != 0) break;
  }
  for (; pos + 16 <= size; pos += 16)
    if (_mm_movemask_epi8(unpaired(data + pos)) != 0) break;
  // A CR LF pair is not cut.
  return data[pos - 1] == '\r' ? pos - 1 : pos;
}
#else
qsizetype crLfPrefix(const char*, qsizetype) {
  return 0;
}
#endif

// Where the first line end that is not CR LF stands, or the size.
qsizetype firstOtherLineEnd(const char* data, qsizetype size) {
  qsizetype pos = crLfPrefix(data, size);
  for (; pos < size; ++pos) {
    if (data[pos] == '\r' && pos + 1 < size && data[pos + 1] == '\n')
      ++pos;
    else if (data[pos] == '\r' || data[pos] == '\n')
      break;
  }
  return pos;
}

// Whether every part of the text passes `test`: in a threaded build, a text
// of more than `partSize` bytes is tested in parts on several threads, cut
// where `mayCut` allows; any other text is tested as it is.
bool everyPart(QByteArrayView text, qsizetype partSize,
               bool (*mayCut)(QByteArrayView text, qsizetype at),
               bool (*test)(QByteArrayView part)) {
  if constexpr (kThreaded)
    if (partSize > 0 && text.size() > partSize)
      return everyPartInParts(text, partSize, mayCut, test);
  return test(text);
}

// The length of the leading part of the text that is ASCII, 64 bytes at a
// time; the rest is left to the caller.
qsizetype asciiPrefix(const char* data, qsizetype size) {
  qsizetype pos = 0;
#if defined(__SSE2__)
  const auto load = [&](qsizetype at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
  };
  for (; pos + 64 <= size; pos += 64) {
    const __m128i any = _mm_or_si128(_mm_or_si128(load(pos), load(pos + 16)),
                                     _mm_or_si128(load(pos + 32), load(pos + 48)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
#endif
  return pos;
}

// UTF-8 is valid when each part is, for parts cut before an ASCII byte: no
// sequence is cut. So a part's leading ASCII, found many bytes at a time, is
// left out of the toolkit's closer look.
bool isValidUtf8(QByteArrayView text, qsizetype partSize) {
  return everyPart(
      text, partSize, [](QByteArrayView all, qsizetype at) { return uchar(all[at]) < 0x80; },
      [](QByteArrayView part) {
        return part.sliced(asciiPrefix(part.data(), part.size())).isValidUtf8();
      });
}

// Whether every CR and LF stands in a CR LF pair, checked in parts cut where
// no CR LF is split.
bool everyLineEndIsCrLf(QByteArrayView text, qsizetype partSize) {
  const auto mayCut = [](QByteArrayView all, qsizetype at) {
    return all[at - 1] != '\r' && all[at] != '\n';
  };
  return everyPart(text, partSize, mayCut, [](QByteArrayView part) {
    return firstOtherLineEnd(part.data(), part.size()) == part.size();
  });
}

}  // namespace

Decoded decode(QByteArray bytes, qsizetype partSize) {
  const std::string_view raw(bytes.constData(), std::size_t(bytes.size()));
  const bool binary = bytes::looksBinary(raw);
  if (bytes.startsWith(kByteOrderMark)) {
    bytes.remove(0, kByteOrderMark.size());
    if (isValidUtf8(bytes, partSize)) return {std::move(bytes), Encoding::Utf8WithMark, binary};
    return {toUtf8(QStringDecoder(QStringDecoder::Utf8, kFlags), bytes), Encoding::Utf8WithMark,
            binary};
  }
  if (const std::optional<Encoding> utf16 = bytes::utf16Mark(raw))
    return {fromUtf16(QByteArrayView(bytes).sliced(2), *utf16), *utf16, binary};
  if (isValidUtf8(bytes, partSize)) return {std::move(bytes), Encoding::Utf8, binary};
  return {toUtf8(QStringDecoder("windows-1252", kFlags), bytes), Encoding::Windows1252, binary};
}

QByteArray withCrLfLineEnds(QByteArray text, qsizetype partSize) {
  // Most texts need nothing.
  if (everyLineEndIsCrLf(text, partSize)) return text;
  const char* data = text.constData();
  const qsizetype size = text.size();

  auto isCrLfAt = [&](qsizetype i) {
    return i + 1 < size && data[i] == '\r' && data[i + 1] == '\n';
  };
  const qsizetype first = firstOtherLineEnd(data, size);
  if (first == size) return text;

  QByteArray out;
  out.reserve(size + size / 16 + 2);
  out.append(data, first);
  for (qsizetype i = first; i < size; ++i) {
    if (data[i] == '\r' || data[i] == '\n') {
      if (isCrLfAt(i)) ++i;
      out.append("\r\n", 2);
    } else {
      out.append(data[i]);
    }
  }
  return out;
}

QString fromUtf8(QByteArrayView utf8) {
  return QStringDecoder(QStringDecoder::Utf8, kFlags).decode(utf8);
}

QByteArray fromEditor(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  return withCrLfLineEnds(std::move(utf8));
}

QByteArray fromEditorDocument(QString rawText) {
  for (QChar& c : rawText)
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  return fromEditor(rawText);
}

Encoded encode(QByteArrayView text) {
  const QString unicode = fromUtf8(text);
  QStringEncoder encoder("windows-1252");
  QByteArray bytes = encoder.encode(unicode);
  const bool isAscii = bytes.size() == text.size() && bytes == text;
  const bool readsBack =
      (isAscii || !QByteArrayView(bytes).isValidUtf8()) &&
      !bytes::utf16Mark(std::string_view(bytes.constData(), std::size_t(bytes.size())));
  if (!encoder.hasError() && readsBack) return {std::move(bytes), Encoding::Windows1252};
  QByteArray marked;
  marked.reserve(kByteOrderMark.size() + text.size());
  marked.append(kByteOrderMark).append(text);
  return {std::move(marked), Encoding::Utf8WithMark};
}

LineEnds lineEndsOf(QByteArrayView text, qsizetype partSize) {
  const bool cr = text.contains('\r'), lf = text.contains('\n');
  if (!cr) return lf ? LineEnds::Lf : LineEnds::None;
  if (!lf) return LineEnds::Cr;
  return everyLineEndIsCrLf(text, partSize) ? LineEnds::CrLf : LineEnds::Mixed;
}

}  // namespace velmaro::document
