#include "document/descriptors.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace velmaro::document {

Descriptor::~Descriptor() {
  if (fd >= 0) ::close(fd);
}

int Descriptor::close() {
  const int closed = ::close(fd);
  fd = -1;
  return closed;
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
