/*
 * Splits a byte stream into length-prefixed messages and writes messages in the same form. next()
 * looks for a complete header block in the buffer, calls fill() when bytes are lacking, and leaves
 * what follows the frame for the next call. Broken input comes back as a Bad frame and reading
 * goes on; once the input has ended, what is buffered is settled first and then End is returned.
 */
#include "lsp/framing.h"

#include <QJsonDocument>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace velmaro::lsp {

namespace {

constexpr QByteArrayView kHeaderEnd = "\r\n\r\n";
constexpr QByteArrayView kLengthName = "content-length";

}  // namespace

// Waits without a time limit and appends one chunk of up to 64 KiB. After the first false, ended_
// keeps every later call from touching the descriptors.
bool FrameReader::fill() {
  if (ended_) return false;
  char chunk[64 * 1024];
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Tested before reading, so a stop request wins even when input is waiting.
    if (fds[1].revents != 0) break;
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, n);
      return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    break;
  }
  ended_ = true;
  return false;
}

// Drops the bytes before the next header block that names its length.
bool FrameReader::resync() {
  // The search starts at 1 so that a name at the very front, part of the block being given up, is
  // not found again.
  const qsizetype next = buffer_.toLower().indexOf(kLengthName, 1);
  if (next > 0) {
    buffer_.remove(0, next);
    return true;
  }
  // Keeps the last 13 bytes, one less than the 14 of the name, in case a read has split it.
  buffer_.remove(0, std::max<qsizetype>(0, buffer_.size() - (kLengthName.size() - 1)));
  return false;
}

Frame FrameReader::next() {
  for (;;) {
    const qsizetype headerEnd = buffer_.indexOf(kHeaderEnd);
    if (headerEnd < 0) {
      if (std::size_t(buffer_.size()) > kMostHeaderBytes) {
        resync();
        return {Frame::Kind::Bad, {}, QStringLiteral("un bloque de cabeceras sin su final")};
      }
      if (!fill()) {
        // Only blank leftovers make a proper end. Otherwise the remains are cleared, so the fault
        // is reported once and the next call returns End.
        if (buffer_.trimmed().isEmpty()) return {Frame::Kind::End, {}, {}};
        buffer_.clear();
        return {Frame::Kind::Bad, {}, QStringLiteral("la entrada terminó dentro de las cabeceras")};
      }
      continue;
    }
    qsizetype length = -1;
    bool bad = false;
    for (const QByteArray& header : buffer_.left(headerEnd).split('\n')) {
      const qsizetype colon = header.indexOf(':');
      if (colon < 0) {
        bad = bad || !header.trimmed().isEmpty();
        continue;
      }
      if (header.left(colon).trimmed().toLower() != kLengthName) continue;
      bool ok = false;
      // If the header is repeated the last value counts, but one malformed value spoils the block.
      length = header.mid(colon + 1).trimmed().toLongLong(&ok);
      if (!ok || length < 0) bad = true;
    }
    if (bad || length < 0) {
      // Bytes that are no header before a good block: the block is kept.
      const qsizetype next = buffer_.left(headerEnd).toLower().indexOf(kLengthName, 1);
      // With "xxContent-Length: 5" the search gives 2, so two bytes go and the next call reads a
      // good header. Without a later name, the whole block goes.
      buffer_.remove(0, next > 0 ? next : headerEnd + kHeaderEnd.size());
      return {Frame::Kind::Bad, {}, QStringLiteral("cabeceras sin un Content-Length válido")};
    }
    buffer_.remove(0, headerEnd + kHeaderEnd.size());
    if (length > kMostBodyBytes) {
      // Too big to hold: its bytes are read and dropped.
      for (qsizetype left = length; left > 0;) {
        // Draining the body keeps the stream aligned on the next header without storing it all.
        if (buffer_.isEmpty() && !fill()) break;
        const qsizetype take = std::min(left, buffer_.size());
        buffer_.remove(0, take);
        left -= take;
      }
      return {Frame::Kind::Bad, {}, QStringLiteral("un mensaje de %1 bytes, más de los que se admiten").arg(length)};
    }
    while (buffer_.size() < length)
      if (!fill()) {
        buffer_.clear();
        return {Frame::Kind::Bad, {}, QStringLiteral("la entrada terminó dentro de un mensaje")};
      }
    Frame frame{Frame::Kind::Body, buffer_.left(length), {}};
    buffer_.remove(0, length);
    return frame;
  }
}

bool writeFrame(int fd, const QJsonObject& message) {
  const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
  // The size is taken from the encoded body, since the header counts bytes, not characters.
  const QByteArray bytes = "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part of the bytes; the loop resumes after them.
    done += n;
  }
  return true;
}

}  // namespace velmaro::lsp
