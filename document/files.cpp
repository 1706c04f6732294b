#include "document/files.h"

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/parallel.h"
#include "common/visible.h"

namespace velmaro::document {

namespace {

// Closes a descriptor at the end of its scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// What tells one state of a file from another. A write sets the time of
// change; anything that resets it (touch, rsync -t) sets the status time.
bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

ReadOutcome failed(int error) {
  ReadOutcome outcome;
  outcome.status = ReadOutcome::Failed;
  outcome.error = error;
  return outcome;
}

ReadOutcome withStatus(ReadOutcome::Status status, qint64 limit = 0) {
  ReadOutcome outcome;
  outcome.status = status;
  outcome.limit = limit;
  return outcome;
}

bool cancelled(const ReadProgress* progress) {
  return progress && progress->cancel.load(std::memory_order_relaxed);
}

void advance(ReadProgress* progress, qint64 bytes) {
  if (progress) progress->done.fetch_add(bytes, std::memory_order_relaxed);
}

ReadOutcome readOut(std::shared_ptr<char> storage, qint64 size) {
  ReadOutcome outcome;
  outcome.status = ReadOutcome::Read;
  outcome.bytes = QByteArray::fromRawData(storage.get(), size);
  outcome.storage = std::move(storage);
  return outcome;
}

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr qint64 kChunk = kMiB;

// A regular file below the size of a big one, on this thread: reads of one
// byte more than is left, so that a small file takes one read, which must
// come back short at the size.
// The bytes are read into the array that holds them: one allocation.
ReadOutcome readSmall(int fd, qint64 from, qint64 size, ReadProgress* progress) {
  QByteArray bytes(size + 1, Qt::Uninitialized);
  char* data = bytes.data();
  for (qint64 at = 0;;) {
    if (cancelled(progress)) return withStatus(ReadOutcome::Cancelled);
    const qint64 want = std::min(kChunk, size + 1 - at);
    const ssize_t n = ::pread(fd, data + at, std::size_t(want), off_t(from + at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(errno);
    if (n == 0) {
      if (at < size) return withStatus(ReadOutcome::Changed);  // it is shorter than it was
      break;
    }
    at += n;
    if (at > size) return withStatus(ReadOutcome::Changed);  // it grew
    advance(progress, n);
    if (at == size && n < want) break;  // short at the size: the end
  }
  bytes.truncate(size);
  ReadOutcome outcome;
  outcome.status = ReadOutcome::Read;
  outcome.bytes = std::move(bytes);
  return outcome;
}

// A big regular file, in parts read at once on several threads straight into
// the one buffer; then one byte more, which must not be there.
ReadOutcome readBig(int fd, qint64 from, qint64 size, ReadProgress* progress) {
  // The buffer asks for huge pages: faulting it in 4 KiB at a time would
  // cost more than the reading itself.
  const std::size_t rounded = (std::size_t(size) + kHugePage - 1) / kHugePage * kHugePage;
  std::shared_ptr<char> storage(static_cast<char*>(std::aligned_alloc(kHugePage, rounded)),
                                std::free);
  if (!storage) return failed(ENOMEM);
#if defined(MADV_HUGEPAGE)
  madvise(storage.get(), rounded, MADV_HUGEPAGE);  // a hint: it reads the same without
#endif
  constexpr qint64 kPart = 8 * kMiB;
  const std::size_t parts = std::size_t((size + kPart - 1) / kPart);
  std::atomic<std::size_t> next{0};
  std::atomic<int> error{0};
  std::atomic<bool> shortRead{false};
  char* data = storage.get();
  runEach(std::min(workerCount(), parts), [&](std::size_t) {
    for (std::size_t k; !error && !shortRead && (k = next++) < parts;) {
      qint64 at = qint64(k) * kPart;
      const qint64 end = std::min(size, at + kPart);
      while (at < end) {
        if (cancelled(progress)) return;
        const ssize_t n =
            ::pread(fd, data + at, std::size_t(std::min(kChunk, end - at)), off_t(from + at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          int none = 0;
          error.compare_exchange_strong(none, errno);
          return;
        }
        if (n == 0) {  // the file is shorter than it was
          shortRead = true;
          return;
        }
        at += n;
        advance(progress, n);
      }
    }
  });
  if (cancelled(progress)) return withStatus(ReadOutcome::Cancelled);
  if (error) return failed(error);
  if (shortRead) return withStatus(ReadOutcome::Changed);
  char extra;
  ssize_t n;
  while ((n = ::pread(fd, &extra, 1, off_t(from + size))) < 0 && errno == EINTR) {
  }
  if (n < 0) return failed(errno);
  if (n > 0) return withStatus(ReadOutcome::Changed);  // it grew
  return readOut(std::move(storage), size);
}

ReadOutcome readRegular(int fd, qint64 from, qint64 size, ReadProgress* progress) {
  return std::size_t(size) >= 2 * kHugePage ? readBig(fd, from, size, progress)
                                            : readSmall(fd, from, size, progress);
}

// Anything read until its end: a pipe, a FIFO, a device, a terminal, a file
// whose size says nothing (/proc). Each read waits in poll() first, in short
// steps, so that a cancel is seen; that also keeps a FIFO that has never had
// a writer (whose read would answer "end of file" at once) waiting for one.
ReadOutcome readStream(int fd, qint64 limit, ReadProgress* progress) {
  constexpr qint64 kChunk = kMiB;
  QByteArray bytes;
  qint64 size = 0;
  for (;;) {
    if (cancelled(progress)) return withStatus(ReadOutcome::Cancelled);
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, 100);
    if (polled < 0 && errno != EINTR) return failed(errno);
    if (polled <= 0) continue;
    if (ready.revents & POLLNVAL) return failed(EBADF);
    // One byte past the limit tells a stream at the limit from a longer one.
    const qint64 room = limit + 1 - size;
    const qint64 want = std::min(kChunk, room);
    if (bytes.capacity() < size + want)
      bytes.reserve(std::min(limit + 1, std::max(size + want, 2 * qint64(bytes.capacity()))));
    bytes.resize(size + want);
    const ssize_t n = ::read(fd, bytes.data() + size, std::size_t(want));
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) {
        bytes.resize(size);
        continue;
      }
      return failed(errno);
    }
    size += n;
    bytes.resize(size);
    advance(progress, n);
    if (n == 0) break;
    if (size > limit) return withStatus(ReadOutcome::TooBig, limit);
  }
  ReadOutcome outcome;
  outcome.status = ReadOutcome::Read;
  outcome.bytes = std::move(bytes);
  return outcome;
}

// `nonBlocking`: the descriptor was opened so, which is undone here for
// anything but a regular file (whose reads it does not change).
ReadOutcome readOpen(int fd, bool fromStart, bool nonBlocking, const ReadLimits& limits,
                     ReadProgress* progress) {
  struct stat before;
  if (::fstat(fd, &before) != 0) return failed(errno);
  if (S_ISDIR(before.st_mode)) return failed(EISDIR);
  const bool regular = S_ISREG(before.st_mode);
  if (nonBlocking && !regular) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return failed(errno);
  }
  qint64 from = 0;
  if (regular && !fromStart) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0) return failed(errno);
    from = qint64(at);
  }
  const qint64 size = regular ? std::max<qint64>(0, qint64(before.st_size) - from) : 0;
  if (size > limits.file) return withStatus(ReadOutcome::TooBig, limits.file);
  if (progress && size > 0) progress->total = size;
  ReadOutcome outcome;
  try {
    outcome = size > 0 ? readRegular(fd, from, size, progress)
                       : readStream(fd, regular ? limits.file : limits.stream, progress);
  } catch (const std::bad_alloc&) {
    return failed(ENOMEM);
  }
  if (outcome.status != ReadOutcome::Read || !regular) return outcome;
  struct stat after;
  if (::fstat(fd, &after) != 0) return failed(errno);
  if (!sameFile(before, after)) return withStatus(ReadOutcome::Changed);
  return outcome;
}

}  // namespace

ReadOutcome readFile(const QByteArray& nativePath, const ReadLimits& limits,
                     ReadProgress* progress) {
  // Not blocking in open(): a FIFO without a writer is waited for in poll(),
  // where a cancel is seen.
  Descriptor file;
  do {
    file.fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (file.fd < 0 && errno == EINTR);
  if (file.fd < 0) return failed(errno);
  return readOpen(file.fd, true, true, limits, progress);
}

ReadOutcome readDescriptor(int fd, const ReadLimits& limits, ReadProgress* progress) {
  return readOpen(fd, false, false, limits, progress);
}

QString sizeInWords(qint64 bytes) {
  if (bytes >= (qint64(1) << 30) && bytes % (qint64(1) << 30) == 0)
    return QStringLiteral("%1 GiB").arg(bytes >> 30);
  if (bytes >= kMiB && bytes % kMiB == 0) return QStringLiteral("%1 MiB").arg(bytes >> 20);
  return QStringLiteral("%1 bytes").arg(bytes);
}

QString ReadOutcome::reason() const {
  switch (status) {
    case Read:
      return {};
    case Failed:
      return qt_error_string(error);
    case TooBig:
      return QStringLiteral("el archivo supera el límite de %1 (%2 bytes)")
          .arg(sizeInWords(limit))
          .arg(limit);
    case Changed:
      return QStringLiteral("el archivo cambió durante la lectura");
    case Cancelled:
      return QStringLiteral("lectura cancelada");
  }
  return {};
}

namespace {

// The length of the well-formed UTF-8 character at `pos`, or 0: no overlong
// form, no surrogate, nothing past U+10FFFF.
std::size_t wellFormedLength(std::string_view s, std::size_t pos, char32_t& c) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  const unsigned char lead = b(0);
  std::size_t len;
  char32_t min;
  if (lead < 0x80) {
    c = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2, min = 0x80, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3, min = 0x800, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4, min = 0x10000, c = lead & 0x07;
  } else {
    return 0;
  }
  if (pos + len > s.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::string shownName(std::string_view name) {
  // Most names are printable ASCII, shown as they are.
  if (std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
    return std::string(name);
  std::string out;
  out.reserve(name.size());
  for (std::size_t pos = 0; pos < name.size();) {
    char32_t c;
    const std::size_t len = wellFormedLength(name, pos, c);
    if (len == 0) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(name[pos]));
      out += hex;
      ++pos;
      continue;
    }
    if (!appendVisibleStandIn(out, c, false)) out.append(name.substr(pos, len));
    pos += len;
  }
  return out;
}

void keepStandardDescriptorsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: this one, since those below it are open.
    const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      ::_exit(2);  // nowhere to say it: the standard error may be this one
    }
  }
}

}  // namespace velmaro::document
