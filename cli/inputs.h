// The files that a folder among the checker's arguments stands for: those in
// it that the window's open dialog would list.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <vector>

namespace velmaro::cli {

struct Input {
  QByteArray name;       // the system's bytes, as found in the folder
  QString unreadable;    // why a folder could not be listed; empty for a file to check
  bool special = false;  // a FIFO, a device or a socket: named, and skipped unread
};

// A folder right under the folder given that holds no file to check at any
// depth, where a student handed nothing in, and the other files found in it.
struct EmptyFolder {
  QByteArray name;                 // the system's bytes, the folder given's path before it
  std::vector<QByteArray> others;  // the first kNamedOthers, by their paths under `name`
  std::size_t otherCount = 0;      // all of them
};
inline constexpr std::size_t kNamedOthers = 8;

struct FolderContents {
  std::vector<Input> inputs;
  bool holdsFolders = false;              // the folder itself holds folders, followed or not
  std::vector<EmptyFolder> emptyFolders;  // with `handIns`, in the order of their names
};

// Whether the argument (the system's bytes) names a folder.
bool isFolder(const QByteArray& argument);

// The files that a folder stands for: its *.txt and *.doc files (any letter
// case), sorted by name, hidden ones left out; with `recursive`, the files of
// its folders too, in the same order, each folder where its name sorts, at
// any depth. A folder that cannot be listed stands in the list with the
// system's reason. Names are kept as bytes throughout, so that one that is
// not UTF-8 is found and read. With `handIns` (and `recursive`), the folders
// right under it that stand for no input are told apart, a class's folder
// of one folder per student.
FolderContents folderInputs(const QByteArray& folder, bool recursive, bool handIns = false);

// Whose an input of `folder` is: the first folder under `folder` on its path,
// as bytes; empty for a file at the top of `folder`.
QByteArrayView studentOf(const QByteArray& folder, const Input& input);

}  // namespace velmaro::cli
