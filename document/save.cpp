#include "document/save.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/descriptors.h"

namespace velmaro::document {

namespace {

constexpr int kMostLinks = 40;  // as many as the kernel follows in one name

SaveOutcome failed(int error) {
  SaveOutcome outcome;
  outcome.status = SaveOutcome::Failed;
  outcome.error = error;
  return outcome;
}

QByteArray folderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The file that `path` leads to once the symbolic links it ends in are
// followed, into `target`; `status` gets its status when it `exists`. A link
// whose target is missing leads to that name, where the save creates it.
int followLinks(QByteArray path, QByteArray& target, struct stat& status, bool& exists) {
  for (int links = 0;; ++links) {
    if (::lstat(path.constData(), &status) != 0) {
      if (errno != ENOENT) return errno;
      exists = false;
      target = path;
      return 0;
    }
    if (!S_ISLNK(status.st_mode)) {
      exists = true;
      target = path;
      return 0;
    }
    if (links == kMostLinks) return ELOOP;
    QByteArray link(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(path.constData(), link.data(), std::size_t(link.size()));
    if (n < 0) return errno;
    if (n == link.size()) return ENAMETOOLONG;
    link.truncate(n);
    path = link.startsWith('/') ? link : folderOf(path) + '/' + link;
  }
}

// A name beside `target` that nothing has yet, most likely.
QByteArray freshName(const QByteArray& target) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QByteArray name = target + '.';
  for (int i = 0; i < 6; ++i)
    name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
  return name;
}

// An unnamed file is given its name through /proc, without which it could
// not be linked by a process without privileges.
bool unnamedFilesCanBeNamed() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

// The file for the new bytes, in the target's folder: unnamed where the file
// system allows, leaving `named` empty; otherwise under a fresh name there.
int openTemporary(const QByteArray& target, Descriptor& file, QByteArray& named) {
#ifdef O_TMPFILE
  if (unnamedFilesCanBeNamed()) {
    file.fd = ::open(folderOf(target).constData(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    if (file.fd >= 0) return 0;
    // EISDIR: a kernel that does not know O_TMPFILE.
    if (errno != EOPNOTSUPP && errno != EISDIR) return errno;
  }
#endif
  for (;;) {
    named = freshName(target);
    file.fd = ::open(named.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file.fd >= 0) return 0;
    if (errno != EEXIST) return errno;
  }
}

// The unnamed file under a fresh name, from which it is renamed.
int giveName(int fd, const QByteArray& target, QByteArray& named) {
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
  for (;;) {
    named = freshName(target);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, named.constData(), AT_SYMLINK_FOLLOW) == 0)
      return 0;
    if (errno != EEXIST) {
      named.clear();
      return errno;
    }
  }
}

// The earlier file's owner and group where the process may give them (a
// user may give a group of their own), then its permissions, which a change
// of owner may have cut.
int keepOwnerAndMode(int fd, const struct stat& earlier) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return errno;
  if ((now.st_uid != earlier.st_uid || now.st_gid != earlier.st_gid) &&
      ::fchown(fd, earlier.st_uid, earlier.st_gid) != 0)
    (void)::fchown(fd, uid_t(-1), earlier.st_gid);
  return ::fchmod(fd, earlier.st_mode & 07777) == 0 ? 0 : errno;
}

// A full disk may first show as a short write with no error; writing the
// rest then fails with the reason.
int writeAll(int fd, QByteArrayView bytes) {
  for (qsizetype at = 0; at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, std::size_t(bytes.size() - at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    at += n;
  }
  return 0;
}

}  // namespace

std::optional<FileIdentity> fileIdentity(const QByteArray& nativePath) {
  struct stat status;
  if (::stat(nativePath.constData(), &status) != 0) return std::nullopt;
  return FileIdentity::of(status);
}

SaveOutcome saveFile(const QByteArray& nativePath, QByteArrayView bytes) {
  QByteArray target;
  struct stat earlier;
  bool exists = false;
  if (const int error = followLinks(nativePath, target, earlier, exists)) return failed(error);
  if (exists) {
    if (S_ISDIR(earlier.st_mode)) return failed(EISDIR);
    if (!S_ISREG(earlier.st_mode)) {
      SaveOutcome outcome;
      outcome.status = SaveOutcome::NotRegular;
      return outcome;
    }
    // A file that may not be written is not replaced either.
    if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) return failed(errno);
  }

  Descriptor file;
  QByteArray named;
  int error = openTemporary(target, file, named);
  if (error) return failed(error);
  if (exists) error = keepOwnerAndMode(file.fd, earlier);
  if (!error) error = writeAll(file.fd, bytes);
  if (!error && ::fsync(file.fd) != 0) error = errno;
  if (!error && named.isEmpty()) error = giveName(file.fd, target, named);
  if (file.close() != 0 && !error) error = errno;
  if (!error && ::rename(named.constData(), target.constData()) != 0) error = errno;
  if (error) {
    if (!named.isEmpty()) ::unlink(named.constData());
    return failed(error);
  }

  // The new name on the disk too; the file is in place whatever this says.
  Descriptor folder;
  folder.fd = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder.fd >= 0) (void)::fsync(folder.fd);

  SaveOutcome outcome;
  outcome.status = SaveOutcome::Saved;
  // Left unknown when the file cannot be seen any more, which only makes
  // the next save ask.
  struct stat saved;
  if (::stat(target.constData(), &saved) == 0) outcome.identity = FileIdentity::of(saved);
  return outcome;
}

}  // namespace velmaro::document
