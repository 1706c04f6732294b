// The protocol's framing on a pair of descriptors: a block of headers, of
// which Content-Length counts the bytes of the JSON body after it.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <cstddef>

namespace velmaro::lsp {

struct Frame {
  enum class Kind { Body, Bad, End } kind;
  QByteArray body;  // Body
  QString problem;  // Bad: what was wrong with the frame, for the client and the log
};

class FrameReader {
 public:
  // Reads from `fd` until its end, or until `stopFd` can be read.
  FrameReader(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {}
  // The next frame, waiting for its bytes. A bad header block is dropped
  // up to the next one, so that a client's mistake costs one message.
  Frame next();

  // The longest header block and the biggest body taken.
  static constexpr std::size_t kMostHeaderBytes = 8 * 1024;
  static constexpr qsizetype kMostBodyBytes = qsizetype(1) << 30;

 private:
  bool fill();  // false at the end of the input or on a read error
  bool resync();

  int fd_;
  int stopFd_;
  QByteArray buffer_;
  bool ended_ = false;
};

// Writes `message` as one frame; false when the write failed.
bool writeFrame(int fd, const QJsonObject& message);

}  // namespace velmaro::lsp
