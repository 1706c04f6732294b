// Saving a document file: the bytes put in place at once or not at all, on
// the file that the name leads to, as that file was.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

#include "document/file_identity.h"

namespace velmaro::document {

// The file that `nativePath` (the system's bytes) leads to, symbolic links
// followed; none when there is none or it cannot be reached.
std::optional<FileIdentity> fileIdentity(const QByteArray& nativePath);

struct SaveOutcome {
  enum Status { Saved, Failed, NotRegular };
  Status status = Failed;
  int error = 0;          // the system's error number, when Failed
  FileIdentity identity;  // the file as saved, when Saved
};

// Puts `bytes` in the file that `nativePath` names. A symbolic link is
// followed and its final target replaced, so that the link stays a link. The
// bytes go to a file of their own beside the target, made unnamed where the
// file system allows, so that nothing is left behind by a save that is cut
// short, even by a kill; each write and the flush to the disk are checked,
// and only then does the new file take the target's name in one step. A
// failed save leaves the earlier file as it was. The new file gets the
// earlier one's permissions and, where the process may give them, its owner
// and group; a file that did not exist gets 0666 less the umask. A target
// that exists and is not a regular file (a device, a FIFO, a socket) is
// NotRegular and left alone; a folder is EISDIR, a loop of links ELOOP.
SaveOutcome saveFile(const QByteArray& nativePath, QByteArrayView bytes);

}  // namespace velmaro::document
