// The one pread() of a 64-bit system, whatever the build asks for.
#undef _FILE_OFFSET_BITS

#include "tests/support/pread_shim.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Replaces pread() and pread64() so that one armed file is altered just before its first matching
// read. Arming stores the action with the file's device and inode under the mutex, then raises a
// flag. Each intercepted call looks at that flag, compares its descriptor with the stored
// identity, makes the change once, and then passes the read on to the next pread() in the lookup
// order.
enum class Action { None, Truncate, Rewrite, RewriteKeepTime };

struct Armed {
  Action action = Action::None;
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
};

std::mutex mutex;
Armed armed;                       // under the mutex
std::atomic<bool> waiting{false};  // armed and not yet done
std::atomic<bool> done{false};

using Pread = ssize_t (*)(int, void*, size_t, off_t);

// RTLD_NEXT looks past this object, so the call does not come back to the pread() defined below;
// the address is looked up once.
ssize_t realPread(int fd, void* buffer, size_t count, off_t offset) {
  static const Pread real = reinterpret_cast<Pread>(::dlsym(RTLD_NEXT, "pread"));
  return real(fd, buffer, count, offset);
}

bool sameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

void rewrite(const Armed& target, bool keepTime) {
  struct stat before;
  if (::stat(target.path.c_str(), &before) != 0 || before.st_size == 0) return;
  const int fd = ::open(target.path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  // The middle byte: offset 50 in a file of 100 bytes, 0 in a file of one.
  const off_t at = before.st_size / 2;
  char byte;
  // Runs with the mutex already held by shimmed(), so going through pread() here could lock it a
  // second time.
  if (realPread(fd, &byte, 1, at) == 1) {
    // Two candidates, so that the new byte differs even where the old one is '#'.
    byte = byte == '#' ? '@' : '#';
    if (::pwrite(fd, &byte, 1, at) == 1 && keepTime) {
      const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
      // The change must show in the status change time, whose clock may
      // not have moved since the last change: put the time back until it has.
      for (int tries = 0; tries < 1000; ++tries) {
        struct stat now;
        // Each futimens() restores the modification time and also stamps the status change time
        // anew.
        if (::futimens(fd, times) != 0 || ::fstat(fd, &now) != 0) break;
        if (!sameTime(now.st_ctim, before.st_ctim)) break;
        ::usleep(1000);
      }
    }
  }
  ::close(fd);
}

void change(const Armed& target) {
  struct stat status;
  switch (target.action) {
    case Action::Truncate:
      if (::stat(target.path.c_str(), &status) == 0)
        (void)::truncate(target.path.c_str(), status.st_size / 2);
      break;
    case Action::Rewrite:
      rewrite(target, false);
      break;
    case Action::RewriteKeepTime:
      rewrite(target, true);
      break;
    case Action::None:
      break;
  }
}

ssize_t shimmed(int fd, void* buffer, size_t count, off_t offset) {
  if (waiting.load()) {
    struct stat status;
    std::lock_guard lock(mutex);
    // Asked again under the mutex: of several threads that saw the flag raised, one makes the
    // change and the rest find it lowered.
    if (waiting.load() && ::fstat(fd, &status) == 0 && status.st_dev == armed.device &&
        status.st_ino == armed.inode) {
      change(armed);
      // Lowered only after the change, so a reader that skips the lock from here on gets the
      // changed file.
      waiting = false;
      done = true;
    }
  }
  return realPread(fd, buffer, count, offset);
}

// Armed from the environment when put before a program: initialised after
// the state above, which comes first in this file.
const bool armedFromEnvironment = [] {
  const char* setting = std::getenv("PREAD_SHIM");
  const char* colon = setting ? std::strchr(setting, ':') : nullptr;
  // Split at the first colon, so the path may hold others: "truncate:/tmp/a:b" gives "/tmp/a:b".
  if (colon) preadShimArm(std::string(setting, colon).c_str(), colon + 1);
  return colon != nullptr;
}();

}  // namespace

extern "C" {

void preadShimArm(const char* action, const char* path) {
  std::lock_guard lock(mutex);
  // Cleared before the stat(), so a path that cannot be found leaves nothing armed.
  armed = {};
  done = false;
  waiting = false;
  struct stat status;
  if (::stat(path, &status) != 0) return;
  armed.path = path;
  armed.device = status.st_dev;
  armed.inode = status.st_ino;
  armed.action = std::strcmp(action, "truncate") == 0            ? Action::Truncate
                 : std::strcmp(action, "rewrite") == 0           ? Action::Rewrite
                 : std::strcmp(action, "rewrite-keep-time") == 0 ? Action::RewriteKeepTime
                                                                 : Action::None;
  waiting = armed.action != Action::None;
}

bool preadShimDone() {
  return done.load();
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  return shimmed(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  return shimmed(fd, buffer, count, offset);
}
}
