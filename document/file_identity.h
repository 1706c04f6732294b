// What tells one state of a file from another, for a read that must see one
// state throughout and a save that must find the file as it was.
#pragma once

struct stat;

namespace velmaro::document {

// What tells one state of a file from another: a write changes the size or
// the time of change, and anything that sets that time back (touch, rsync
// -t) changes the status time; a file put in its place has another inode.
struct FileIdentity {
  unsigned long long device = 0, inode = 0;
  long long size = 0;
  long long modifiedSeconds = 0, modifiedNanoseconds = 0;
  long long changedSeconds = 0, changedNanoseconds = 0;

  static FileIdentity of(const struct stat& status);
  bool operator==(const FileIdentity&) const = default;
};

}  // namespace velmaro::document
