// The files that the checker's arguments name: a file as it is, a folder as
// the files in it that the window's open dialog would list.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace velmaro::cli {

struct Input {
  QByteArray name;     // the system's bytes, as given or as found in a folder
  QString unreadable;  // why a folder could not be listed; empty for a file to check
};

struct InputList {
  std::vector<Input> inputs;  // in the order to check them
  bool anyFolder = false;
};

// Each argument (the system's bytes) that is a folder gives its *.txt and
// *.doc files (any letter case), sorted by name, hidden ones left out; with
// `recursive`, the files of its folders too, in the same order, each folder
// where its name sorts. A folder that cannot be listed stands in the list
// with the system's reason. Other arguments stay as they are. Names are kept
// as bytes throughout, so that one that is not UTF-8 is found and read.
InputList expandArguments(const std::vector<QByteArray>& arguments, bool recursive);

}  // namespace velmaro::cli
