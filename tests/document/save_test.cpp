// Saving a document file against the system: a folder, a failing write, a
// process killed half-way, a file rewritten behind the window's back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document/save.h"

namespace velmaro {
namespace {

using document::SaveOutcome;

class SaveFile : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

  QByteArray path(const char* name) const { return QFile::encodeName(folder_.filePath(name)); }

  static QByteArray read(const QByteArray& path) {
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
  }
  static void write(const QByteArray& path, const QByteArray& bytes) {
    QFile file(QFile::decodeName(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                file.flush());
  }
  // The folder's names, joined by spaces.
  std::string entries() const {
    return QDir(folder_.path())
        .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System)
        .join(' ')
        .toStdString();
  }

  QTemporaryDir folder_;
};

// A folder is not replaced, nor is anything under a name that leads
// nowhere.
TEST_F(SaveFile, RefusesAFolderAndNamesThatLeadNowhere) {
  ASSERT_EQ(::mkdir(path("carpeta"), 0755), 0);
  ASSERT_EQ(::symlink("carpeta", path("enlace")), 0);
  write(path("archivo"), "x");
  const struct {
    const char* name;
    int error;
  } cases[] = {
      {"carpeta", EISDIR},
      {"enlace", EISDIR},
      {"archivo/x.txt", ENOTDIR},
      {"falta/x.txt", ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SaveOutcome outcome = document::saveFile(path(c.name), "int a;\r\n");
    EXPECT_EQ(outcome.status, SaveOutcome::Failed);
    EXPECT_EQ(outcome.error, c.error);
  }
  EXPECT_EQ(entries(), "archivo carpeta enlace");
  EXPECT_TRUE(QDir(folder_.filePath("carpeta")).isEmpty());
}

// A write that fails (here: past the process's file size limit, EFBIG)
// fails the save, the earlier file whole and nothing left beside it.
TEST_F(SaveFile, AFailedWriteKeepsTheEarlierFile) {
  write(path("tarea.txt"), "int viejo = 1;\r\n");
  rlimit before;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const SaveOutcome outcome = document::saveFile(path("tarea.txt"), QByteArray(10'000, 'a'));
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(outcome.status, SaveOutcome::Failed);
  EXPECT_EQ(outcome.error, EFBIG);
  EXPECT_EQ(read(path("tarea.txt")), QByteArray("int viejo = 1;\r\n"));
  EXPECT_EQ(entries(), "tarea.txt");
}

// A save killed half-way (by the file size limit's signal, in the middle of
// a write) leaves the earlier file and no temporary file.
TEST_F(SaveFile, AKilledSaveLeavesNothingBehind) {
  write(path("tarea.txt"), "int viejo = 1;\r\n");
  const QByteArray target = path("tarea.txt");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit small{1 << 20, 1 << 20};
    ::setrlimit(RLIMIT_FSIZE, &small);
    document::saveFile(target, QByteArray(4 << 20, 'a'));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_EQ(read(target), QByteArray("int viejo = 1;\r\n"));
  EXPECT_EQ(entries(), "tarea.txt");
}

// The identity that a save gives back is the file's as it stands, and any
// rewrite changes it: one of the same size whose time of modification is put
// back still changes the time of change.
TEST_F(SaveFile, TheIdentityGivenBackTellsARewrite) {
  const QByteArray target = path("tarea.txt");
  const SaveOutcome saved = document::saveFile(target, "int a;\r\n");
  ASSERT_EQ(saved.status, SaveOutcome::Saved);
  ASSERT_EQ(document::fileIdentity(target), saved.identity);

  struct stat before;
  ASSERT_EQ(::stat(target, &before), 0);
  write(target, "int b;\r\n");
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, target, times, 0), 0);
  const std::optional<document::FileIdentity> now = document::fileIdentity(target);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->inode, saved.identity.inode);
  EXPECT_EQ(now->size, saved.identity.size);
  EXPECT_EQ(now->modifiedNanoseconds, saved.identity.modifiedNanoseconds);
  EXPECT_NE(*now, saved.identity);
  EXPECT_FALSE(document::fileIdentity(path("falta.txt")));
}

}  // namespace
}  // namespace velmaro
