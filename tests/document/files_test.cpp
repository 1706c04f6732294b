// The reader of document files where it meets the system: streams at their
// limit, files whose size says nothing, files changed while they are read,
// things that are not regular files.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/files.h"
#include "tests/support/pread_shim.h"

namespace {

using velmaro::document::kMiB;
using velmaro::document::ReadLimits;
using velmaro::document::ReadOutcome;

// What a plain reader gets from `path`, as cat reads it; empty when absent.
QByteArray catOf(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  QByteArray bytes;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  ::close(fd);
  return bytes;
}

// A stream is read up to its limit, the limit itself included, and refused
// beyond it; a limit above a read's size takes reads that stop short of it.
TEST(ReadFiles, AStreamOfExactlyItsLimitIsRead) {
  std::signal(SIGPIPE, SIG_IGN);  // the writer of a stream beyond the limit is left behind
  for (const qint64 limit : {qint64(1000), kMiB + 3}) {
    for (const qint64 size : {qint64(0), limit - 1, limit, limit + 1, 3 * limit}) {
      SCOPED_TRACE(std::to_string(size) + " bytes, limit " + std::to_string(limit));
      int ends[2];
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
      std::thread writer([&] {
        const QByteArray bytes(size, 'a');
        for (qint64 at = 0; at < size;) {
          const ssize_t n = ::write(ends[1], bytes.data() + at, std::size_t(size - at));
          if (n <= 0) break;  // the reader stopped at its limit
          at += n;
        }
        ::close(ends[1]);
      });
      const ReadOutcome read = velmaro::document::readDescriptor(ends[0], {16 * kMiB, limit});
      ::close(ends[0]);
      writer.join();
      if (size > limit) {
        EXPECT_EQ(read.status, ReadOutcome::TooBig);
        EXPECT_EQ(read.limit, limit);
      } else {
        EXPECT_EQ(read.status, ReadOutcome::Read) << read.reason().toStdString();
        EXPECT_EQ(read.bytes, QByteArray(size, 'a'));
      }
    }
  }
}

// The files of /proc and /sys say a size of 0 or of a page, whatever they
// hold: they are read as streams, under the stream's limit and not the
// file's, and never said to have changed for holding fewer bytes.
TEST(ReadFiles, FilesWhoseSizeSaysNothingAreReadAsStreams) {
  const ReadLimits limits{64, kMiB};  // no file of these is as small as the file limit
  for (const char* path : {"/proc/self/status", "/proc/self/mountinfo", "/sys/power/state",
                           "/sys/kernel/mm/transparent_hugepage/enabled"}) {
    SCOPED_TRACE(path);
    if (::access(path, R_OK) != 0) continue;
    const ReadOutcome read = velmaro::document::readFile(path, limits);
    ASSERT_EQ(read.status, ReadOutcome::Read) << read.reason().toStdString();
    const QByteArray plain = catOf(path);  // on some machines /sys/power/state is empty
    // /proc/self is the reader itself, whose numbers move between two reads.
    if (QByteArray(path).startsWith("/sys/"))
      EXPECT_EQ(read.bytes, plain);
    else
      EXPECT_GT(read.bytes.size(), limits.file);
  }
  // Without end, as far as anyone reads: the stream's limit stops it.
  const ReadOutcome endless = velmaro::document::readFile("/proc/self/pagemap", {64 * kMiB, kMiB});
  EXPECT_EQ(endless.status, ReadOutcome::TooBig);
  EXPECT_EQ(endless.limit, kMiB);

  // An empty regular file is read to its end, which may come later.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray empty = QFile::encodeName(dir.filePath("empty.txt"));
  QFile(QString::fromLocal8Bit(empty)).open(QIODevice::WriteOnly);
  const ReadOutcome none = velmaro::document::readFile(empty, limits);
  EXPECT_EQ(none.status, ReadOutcome::Read);
  EXPECT_EQ(none.bytes, "");
}

// A file changed at the moment it is first read is Changed, whether small
// (read in one go) or big (in parts on several threads), and whatever of
// its state the change leaves alone: a rewrite of one byte that puts the
// time of change back shows only in the status change time, which may not
// have left its second.
TEST(ReadFiles, AFileChangedWhileReadIsChanged) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray path = QFile::encodeName(dir.filePath("tarea.txt"));
  const ReadLimits limits{64 * kMiB, kMiB};
  for (const qint64 size : {qint64(100), 9 * kMiB}) {
    for (const char* action : {"truncate", "rewrite", "rewrite-keep-time"}) {
      SCOPED_TRACE(std::string(action) + ", " + std::to_string(size) + " bytes");
      for (int attempt = 0;; ++attempt) {
        const QByteArray bytes(size, 'a');
        {
          QFile file(QString::fromLocal8Bit(path));
          ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
          ASSERT_EQ(file.write(bytes), size);
        }
        // Unchanged, the file reads whole.
        ReadOutcome read = velmaro::document::readFile(path, limits);
        ASSERT_EQ(read.status, ReadOutcome::Read) << read.reason().toStdString();
        ASSERT_EQ(read.bytes, bytes);

        struct stat before, after;
        ASSERT_EQ(::stat(path.constData(), &before), 0);
        preadShimArm(action, path.constData());
        read = velmaro::document::readFile(path, limits);
        ASSERT_TRUE(preadShimDone());
        ASSERT_EQ(::stat(path.constData(), &after), 0);
        EXPECT_EQ(read.status, ReadOutcome::Changed) << read.reason().toStdString();
        EXPECT_EQ(read.bytes, "");
        // The status change time left its second: only its nanoseconds
        // would have told, and the try is made again.
        if (after.st_ctim.tv_sec == before.st_ctim.tv_sec) break;
        ASSERT_LT(attempt, 10);
      }
    }
  }
}

// Where only regular files are read, a FIFO is refused at once, not waited
// for; a folder says what it is.
TEST(ReadFiles, OnlyRegularFilesWhereOnlyTheyAreAsked) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray fifo = QFile::encodeName(dir.filePath("cola.txt"));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  const ReadLimits limits{kMiB, kMiB};
  EXPECT_EQ(velmaro::document::readFile(fifo, limits, nullptr, true).status,
            ReadOutcome::NotRegular);
  EXPECT_EQ(velmaro::document::readFile("/dev/zero", limits, nullptr, true).status,
            ReadOutcome::NotRegular);
  const ReadOutcome folder =
      velmaro::document::readFile(QFile::encodeName(dir.path()), limits, nullptr, true);
  EXPECT_EQ(folder.status, ReadOutcome::Failed);
  EXPECT_EQ(folder.error, EISDIR);
}

}  // namespace
