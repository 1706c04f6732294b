// Where the window and the checker read files: a file read as one consistent
// snapshot within a size limit, its name kept as the system's bytes.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

namespace velmaro::document {

inline constexpr qint64 kMiB = qint64(1) << 20;

struct ReadLimits {
  qint64 file;    // a regular file larger than this is refused before it is read
  qint64 stream;  // from a pipe, a device, an empty file or a /proc file, at most this is read
};

// What a reader shares with whoever watches it, from any thread.
struct ReadProgress {
  std::atomic<bool> cancel{false};  // set to stop the read as soon as it can
  std::atomic<qint64> done{0};      // bytes read so far
  std::atomic<qint64> total{-1};    // the file's size, once known; -1 for a stream
};

struct ReadOutcome {
  // NotRegular: a FIFO, a device or a socket where only regular files are read.
  enum Status { Read, Failed, TooBig, Changed, Cancelled, NotRegular };
  Status status = Failed;
  // When Read. The bytes of a big regular file view `storage`: they, and
  // any QByteArray made from them without a copy (document::decode() may
  // give them back as they are), live as long as this outcome.
  QByteArray bytes;
  std::shared_ptr<const char> storage;
  int error = 0;           // the system's error number, when Failed
  qint64 limit = 0;        // the limit passed, when TooBig
  QString reason() const;  // what went wrong, in Spanish; empty when Read
};

// The whole file `nativePath` (the system's bytes) as it stood at one moment.
// A regular file is read in parts on several threads; one whose size, time
// of change or inode changed while it was read is Changed, and its bytes are
// dropped. Anything else is read as a stream: a FIFO waits for its writer,
// and `progress`, when given, can cancel the wait or the read at any time.
// So is a regular file whose size says nothing of what it holds: an empty
// one, and any file of /proc or /sys, whose bytes are made as they are read.
// With `regularOnly`, anything but a regular file or a folder is NotRegular
// and not read.
ReadOutcome readFile(const QByteArray& nativePath, const ReadLimits& limits,
                     ReadProgress* progress = nullptr, bool regularOnly = false);

// The same for an open descriptor, read from where it stands (standard input).
ReadOutcome readDescriptor(int fd, const ReadLimits& limits, ReadProgress* progress = nullptr);

// open() for a path of any length: one longer than the system takes at once
// is reached a piece at a time, each piece opened from the folder that the
// one before reached. O_CLOEXEC is added to `flags`. Answers the descriptor,
// or -1 with errno set.
int openPath(const QByteArray& nativePath, int flags);

// A limit in words, as the messages and the help give it: "16 GiB", "64 MiB".
QString sizeInWords(qint64 bytes);

}  // namespace velmaro::document
