/*
 * Output goes through stdio's buffer, so a failed write may surface only in a later writeOut or in
 * flushOut; both then end the process through fail.
 */
#include "cli/io.h"

#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "document/file_errors.h"

namespace velmaro::cli {

QStringList commandLine(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLatin1(argv[i]);
  return arguments;
}

void fail(const std::string& message) {
  // The first to fail speaks; any other thread waits here until the end.
  static std::mutex once;
  once.lock();
  std::fprintf(stderr, "velmaro-check: %s\n", message.c_str());
  // _Exit runs no atexit handlers, so a failure inside flushOut at exit does not start flushOut
  // again.
  std::_Exit(2);
}

namespace {

[[noreturn]] void writeFailed(int error) {
  fail("error de escritura: " + document::fileErrorReason(error).toStdString());
}

}  // namespace

void flushOut() {
  // The stream's error flag stays set, so an earlier failed write counts even when this flush
  // succeeds.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) writeFailed(errno);
}

void checkOutputAtExit() {
  std::atexit(flushOut);
}

void writeOut(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) writeFailed(errno);
}

}  // namespace velmaro::cli
