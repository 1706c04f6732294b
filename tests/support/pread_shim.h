// A change made to a file at the moment it is first read, for the tests of
// readers that must see it: a library whose pread() does the change, then
// the read. Linked into a test, it is armed with preadShimArm(); put before a
// program with LD_PRELOAD, by the environment variable PREAD_SHIM, set to
// "ACTION:PATH".
#pragma once

extern "C" {

// On the first pread() of the file at `path` (the same inode), before the
// read, `action` is done to it once:
// - "truncate": cut to half its size;
// - "rewrite": one byte changed in place, the file's size kept;
// - "rewrite-keep-time": the same, and its modification time put back, so
//   that only its status change time tells.
void preadShimArm(const char* action, const char* path);

// Whether the armed change was made.
bool preadShimDone();
}
