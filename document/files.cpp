#include "document/files.h"

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <new>

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "common/huge_pages.h"
#include "common/parallel.h"
#include "document/descriptors.h"
#include "document/file_errors.h"
#include "document/file_identity.h"

namespace velmaro::document {

namespace {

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

constexpr qint64 kChunk = qint64(tuning::kReadChunk);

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
  std::shared_ptr<char> storage(static_cast<char*>(HugePages::allocate(std::size_t(size))),
                                HugePages::release);
  if (!storage) return failed(ENOMEM);
  constexpr qint64 kPart = qint64(tuning::kReadPart);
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
  return std::size_t(size) >= tuning::kBigFileFrom ? readBig(fd, from, size, progress)
                                                   : readSmall(fd, from, size, progress);
}

// Anything read until its end: a pipe, a FIFO, a device, a terminal, a file
// whose size says nothing (/proc). Each read waits in poll() first, in short
// steps, so that a cancel is seen; that also keeps a FIFO that has never had
// a writer (whose read would answer "end of file" at once) waiting for one.
ReadOutcome readStream(int fd, qint64 limit, ReadProgress* progress) {
  QByteArray bytes;
  qint64 size = 0;
  for (;;) {
    if (cancelled(progress)) return withStatus(ReadOutcome::Cancelled);
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, 100);
    if (polled < 0 && errno != EINTR) return failed(errno);
    if (polled <= 0) continue;
    if (ready.revents & POLLNVAL) return failed(EBADF);
    const qint64 want = std::min(kChunk, limit - size);
    ssize_t n;
    if (want == 0) {
      // At the limit, one read more tells a stream that ends there from a
      // longer one. Of a page, not a byte: some files of /proc refuse reads
      // of a size that is not a multiple of their entries'.
      char probe[4096];
      n = ::read(fd, probe, sizeof probe);
    } else {
      if (bytes.capacity() < size + want)
        bytes.reserve(std::min(limit, std::max(size + want, 2 * qint64(bytes.capacity()))));
      bytes.resize(size + want);
      n = ::read(fd, bytes.data() + size, std::size_t(want));
      bytes.resize(size + std::max<ssize_t>(n, 0));
    }
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return failed(errno);
    }
    if (n == 0) break;
    if (want == 0) return withStatus(ReadOutcome::TooBig, limit);
    size += n;
    advance(progress, n);
  }
  ReadOutcome outcome;
  outcome.status = ReadOutcome::Read;
  outcome.bytes = std::move(bytes);
  return outcome;
}

// Whether the file's bytes are made by the kernel as they are read, so that
// its size says nothing of them: /proc gives 0, /sys a page, whatever the
// file holds, and the bytes may be fewer or many more. Such file systems
// have no device of their own (major number 0): a file on a disk costs no
// question.
bool madeOnRead(int fd, const struct stat& status) {
  if (major(status.st_dev) != 0) return false;
  struct statfs system;
  if (::fstatfs(fd, &system) != 0) return false;
  switch (system.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
      return true;
    default:
      return false;
  }
}

// `nonBlocking`: the descriptor was opened so, which is undone here for
// anything but a regular file (whose reads it does not change).
ReadOutcome readOpen(int fd, bool fromStart, bool nonBlocking, bool regularOnly,
                     const ReadLimits& limits, ReadProgress* progress) {
  struct stat before;
  if (::fstat(fd, &before) != 0) return failed(errno);
  if (S_ISDIR(before.st_mode)) return failed(EISDIR);
  const bool regular = S_ISREG(before.st_mode);
  if (regularOnly && !regular) return withStatus(ReadOutcome::NotRegular);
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
  // A regular file is held to its size and times, unless the kernel makes
  // its bytes; one that says it is empty is read to its end all the same, as
  // a stream: it may not be.
  const bool held = regular && !madeOnRead(fd, before);
  const qint64 size = held ? std::max<qint64>(0, qint64(before.st_size) - from) : 0;
  if (size > limits.file) return withStatus(ReadOutcome::TooBig, limits.file);
  if (progress && size > 0) progress->total = size;
  ReadOutcome outcome;
  try {
    outcome =
        size > 0 ? readRegular(fd, from, size, progress) : readStream(fd, limits.stream, progress);
  } catch (const std::bad_alloc&) {
    return failed(ENOMEM);
  }
  if (outcome.status != ReadOutcome::Read || !held) return outcome;
  struct stat after;
  if (::fstat(fd, &after) != 0) return failed(errno);
  if (FileIdentity::of(before) != FileIdentity::of(after)) return withStatus(ReadOutcome::Changed);
  return outcome;
}

}  // namespace

FileIdentity FileIdentity::of(const struct stat& status) {
  return {status.st_dev,         status.st_ino,          status.st_size,
          status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_ctim.tv_sec,
          status.st_ctim.tv_nsec};
}

int openPath(const QByteArray& nativePath, int flags) {
  flags |= O_CLOEXEC;
  const char* rest = nativePath.constData();
  qsizetype left = nativePath.size();
  Descriptor folder;  // where `rest` starts, when not the current folder
  while (left >= PATH_MAX) {
    // The longest piece that ends before a slash and that open() takes.
    qsizetype cut = PATH_MAX - 1;
    while (cut > 0 && rest[cut] != '/') --cut;
    if (cut == 0) {  // a name longer than any
      errno = ENAMETOOLONG;
      return -1;
    }
    Descriptor next;
    next.fd = ::openat(folder.fd >= 0 ? folder.fd : AT_FDCWD, QByteArray(rest, cut).constData(),
                       O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (next.fd < 0) return -1;
    std::swap(folder.fd, next.fd);
    while (cut < left && rest[cut] == '/') ++cut;
    rest += cut;
    left -= cut;
  }
  int fd;
  do {
    fd = ::openat(folder.fd >= 0 ? folder.fd : AT_FDCWD, rest, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

ReadOutcome readFile(const QByteArray& nativePath, const ReadLimits& limits, ReadProgress* progress,
                     bool regularOnly) {
  // Not blocking in open(): a FIFO without a writer is waited for in poll(),
  // where a cancel is seen.
  Descriptor file;
  file.fd = openPath(nativePath, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (file.fd < 0) return failed(errno);
  return readOpen(file.fd, true, true, regularOnly, limits, progress);
}

ReadOutcome readDescriptor(int fd, const ReadLimits& limits, ReadProgress* progress) {
  return readOpen(fd, false, false, false, limits, progress);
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
      return fileErrorReason(error);
    case TooBig:
      return QStringLiteral("el archivo supera el límite de %1 (%2 bytes)")
          .arg(sizeInWords(limit))
          .arg(limit);
    case Changed:
      return QStringLiteral("el archivo cambió durante la lectura");
    case Cancelled:
      return QStringLiteral("lectura cancelada");
    case NotRegular:
      return QStringLiteral("no es un archivo regular: se omite");
  }
  return {};
}

}  // namespace velmaro::document
