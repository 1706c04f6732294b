#include "document/document.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace velmaro::document {

namespace {

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

// Decodes in slices so that a large file never lives as UTF-16 all at once.
QByteArray toUtf8(QStringDecoder& decoder, QByteArrayView bytes) {
  constexpr qsizetype kSlice = 1 << 20;
  QByteArray out;
  out.reserve(bytes.size());
  for (qsizetype pos = 0; pos < bytes.size(); pos += kSlice)
    out.append(
        QString(decoder.decode(bytes.sliced(pos, qMin(kSlice, bytes.size() - pos)))).toUtf8());
  // A sequence cut short by the end of the text becomes U+FFFD too.
  out.append(QString(decoder.decode(QByteArrayView())).toUtf8());
  return out;
}

}  // namespace

Decoded decode(QByteArray bytes) {
  if (bytes.startsWith(kByteOrderMark)) {
    bytes.remove(0, kByteOrderMark.size());
    if (QByteArrayView(bytes).isValidUtf8()) return {std::move(bytes), Encoding::Utf8WithMark};
    // Keep a second mark as the character it is.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return {toUtf8(decoder, bytes), Encoding::Utf8WithMark};
  }
  if (QByteArrayView(bytes).isValidUtf8()) return {std::move(bytes), Encoding::Utf8};
  QStringDecoder decoder("windows-1252");
  return {toUtf8(decoder, bytes), Encoding::Windows1252};
}

QByteArray withCrLfLineEnds(QByteArray text) {
  const char* data = text.constData();
  const qsizetype size = text.size();
  auto isCrLfAt = [&](qsizetype i) {
    return i + 1 < size && data[i] == '\r' && data[i + 1] == '\n';
  };

  qsizetype first = 0;  // the first line end that is not CR LF
  for (; first < size; ++first) {
    if (isCrLfAt(first))
      ++first;
    else if (data[first] == '\r' || data[first] == '\n')
      break;
  }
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

QByteArray fromEditor(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  return withCrLfLineEnds(std::move(utf8));
}

}  // namespace velmaro::document
