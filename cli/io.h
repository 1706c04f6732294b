// The checker's edges with the system: its command line as bytes, its
// standard output with every write checked, and the limits of what it reads.
#pragma once

#include <QByteArray>
#include <QStringList>

#include <string>
#include <string_view>

#include "document/files.h"

namespace velmaro::cli {

// The largest regular file checked, and how much is read at most from
// standard input, a pipe, a device or a /proc file.
inline constexpr document::ReadLimits kReadLimits{qint64(16) << 30, qint64(1) << 30};

// The arguments for QCommandLineParser, each byte one character (Latin-1),
// so that a file name that is not UTF-8 survives: fileName() gives its bytes
// back. Options are ASCII and read the same.
QStringList commandLine(int argc, char* argv[]);
inline QByteArray fileName(const QString& argument) {
  return argument.toLatin1();
}

// Standard output. A write or flush that fails is said once on standard
// error with the system's reason ("velmaro-check: error de escritura: No
// queda espacio en el disco") and ends the program at once with status 2, from any thread;
// so does EPIPE when SIGPIPE is ignored. Whatever is still buffered is
// flushed and checked when the program exits, --help and --version included.
void checkOutputAtExit();
void writeOut(std::string_view bytes);
void flushOut();

// Says "velmaro-check: MESSAGE" on standard error and ends the program with
// status 2, at once.
[[noreturn]] void fail(const std::string& message);

}  // namespace velmaro::cli
