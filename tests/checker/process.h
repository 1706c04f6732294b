// The real checker binary, run as scripts run it.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QStringList>

struct Result {
  int status = -1;
  QByteArray out;
  QByteArray err;
};

// Runs the checker in `workDir` with `input` on its standard input.
inline Result runChecker(const QStringList& args, const QString& workDir,
                         const QByteArray& input = {}, int timeoutMs = 60000) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LC_ALL", "C.UTF-8");  // platform messages in the same words as strerror here
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(workDir);
  process.start(VELMARO_CHECK, args);
  if (!process.waitForStarted()) {
    ADD_FAILURE() << "cannot start " << VELMARO_CHECK;
    return {};
  }
  process.write(input);
  process.closeWriteChannel();
  if (!process.waitForFinished(timeoutMs)) {
    ADD_FAILURE() << "velmaro-check did not finish: " << args.join(' ').toStdString();
    process.kill();
    process.waitForFinished();
    return {};
  }
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << process.readAllStandardError().data();
  return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}
