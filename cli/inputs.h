// The files that the checker's arguments name: a file as it is, a folder as
// the files in it that the window's open dialog would list.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace velmaro::cli {

struct Input {
  QString name;
  QString unreadable;  // why a folder could not be listed; empty for a file to check
};

struct InputList {
  std::vector<Input> inputs;  // in the order to check them
  bool anyFolder = false;
};

// Each argument that is a folder gives its *.txt and *.doc files (any letter
// case), sorted by name, hidden ones left out; with `recursive`, the files of
// its folders too, in the same order, each folder where its name sorts. A
// folder that cannot be listed stands in the list with the system's reason.
// Other arguments stay as they are.
InputList expandArguments(const QStringList& arguments, bool recursive);

}  // namespace velmaro::cli
