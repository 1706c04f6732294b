// The files that a folder among the checker's arguments stands for: those in
// it that the window's open dialog would list.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace velmaro::cli {

struct Input {
  QByteArray name;       // the system's bytes, as found in the folder
  QString unreadable;    // why a folder could not be listed; empty for a file to check
  bool special = false;  // a FIFO, a device or a socket: named, and skipped unread
};

// Whether the argument (the system's bytes) names a folder.
bool isFolder(const QByteArray& argument);

// The files that a folder stands for: its *.txt and *.doc files (any letter
// case), sorted by name, hidden ones left out; with `recursive`, the files of
// its folders too, in the same order, each folder where its name sorts, at
// any depth. A folder that cannot be listed stands in the list with the
// system's reason. Names are kept as bytes throughout, so that one that is
// not UTF-8 is found and read.
std::vector<Input> folderInputs(const QByteArray& folder, bool recursive);

}  // namespace velmaro::cli
