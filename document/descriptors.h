// File descriptors: one closed at the end of its scope, and the standard
// three kept in their places.
#pragma once

namespace velmaro::document {

// Closes a descriptor at the end of its scope, unless it was closed before.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();
  // Closes it now, answering close()'s answer.
  int close();
};

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that no file or toolkit descriptor opened later takes its number and gets
// the program's input or output. It is opened the other way round (standard
// input for writing, the outputs for reading), so that using one still fails
// with EBADF, as the closed descriptor did, and is reported. Call first thing
// in main().
void keepStandardDescriptorsOpen();

}  // namespace velmaro::document
