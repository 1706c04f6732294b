// velmaro-check where it meets the system: files that change while read,
// outputs that fail, closed descriptors, limits of memory, streams without
// end, names that are not text. The real binary, run by a shell where the
// case needs one, on real files in a temporary folder.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "bench/program.h"

namespace {

struct Result {
  int status = -1;
  QByteArray out;
  QByteArray err;
};

class checker_hostile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString path(const QString& name) const { return dir_.filePath(name); }

  // Runs the checker with `options` on program.txt without a limit, then
  // under each limit of address space in `kibs` (KiB): each limited run gives
  // the whole output of the run without one (status 1, nothing said) or the
  // message and status 2, never a cut output. The limits must see both.
  void wholeOrSaidToFail(const QString& options, std::initializer_list<const char*> kibs) {
    const auto digest = [&] {
      QFile file(path("limited.out"));
      if (!file.open(QIODevice::ReadOnly)) return QByteArray();
      QCryptographicHash hash(QCryptographicHash::Sha256);
      hash.addData(&file);
      return hash.result();
    };
    ASSERT_EQ(run({}, QStringLiteral(R"(exec "$0" %1 program.txt >limited.out)").arg(options))
                  .status,
              1);
    const QByteArray whole = digest();
    int wholeRuns = 0, refusedRuns = 0;
    for (const char* kib : kibs) {
      SCOPED_TRACE(std::string("ulimit -v ") + kib + " " + options.toStdString());
      const Result result = run(
          {}, QStringLiteral(R"(ulimit -v %1 && exec "$0" %2 program.txt >limited.out)")
                  .arg(kib, options));
      if (result.status == 2) {
        ++refusedRuns;
        // Found as the last records are written, after the file's check.
        EXPECT_TRUE(result.err == "velmaro-check: program.txt: No queda memoria\n" ||
                    result.err == "velmaro-check: No queda memoria\n")
            << result.err.toStdString();
      } else {
        ++wholeRuns;
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(digest() == whole);
      }
    }
    EXPECT_GT(wholeRuns, 0);
    EXPECT_GT(refusedRuns, 0);
  }

  void write(const QString& name, const QByteArray& bytes) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  // The checker, or a shell script that runs it as "$0", in the temporary
  // folder with the C.UTF-8 locale and the `settings` (NAME=VALUE) added.
  void start(QProcess& process, const QStringList& args, const QString& script = {},
             const QStringList& settings = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    for (const QString& setting : settings)
      env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir_.path());
    if (script.isEmpty())
      process.start(VELMARO_CHECK, args);
    else
      process.start("bash", QStringList{"-c", script, VELMARO_CHECK} + args);
    ASSERT_TRUE(process.waitForStarted());
  }

  Result finish(QProcess& process) {
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
      ADD_FAILURE() << "velmaro-check did not finish";
      process.kill();
      process.waitForFinished();
      return {};
    }
    // Never a crash: a signal would show as a crash here, or as 128 + its
    // number through the shell.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_LT(process.exitCode(), 128) << process.readAllStandardError().toStdString();
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
  }

  Result run(const QStringList& args, const QString& script = {},
             const QStringList& settings = {}) {
    QProcess process;
    start(process, args, script, settings);
    return finish(process);
  }

  QTemporaryDir dir_;
};

// The change is made by a pread() put before the checker's, at the moment
// the checker first reads the file: surely inside the read, however busy the
// machine.
TEST_F(checker_hostile, AFileThatChangesWhileReadIsReportedAndNotChecked) {
  const char* const changes[] = {
      // A reader that mapped the file would fault (SIGBUS) on the lost pages.
      "truncate",
      "rewrite",
      // Only the status change time tells.
      "rewrite-keep-time",
  };
  const std::string part = velmaro::bench::program(1 << 20);
  // Read in one go, and in parts on several threads.
  for (const int copies : {1, 9}) {
    for (const char* change : changes) {
      SCOPED_TRACE(std::string(change) + ", " + std::to_string(copies) + " MiB");
      {
        QFile big(path("big.txt"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        for (int i = 0; i < copies; ++i)
          ASSERT_EQ(big.write(part.data(), qint64(part.size())), qint64(part.size()));
      }
      const Result result = run({"--lexical", "big.txt"}, {},
                                {"LD_PRELOAD=" PREAD_SHIM,
                                 QStringLiteral("PREAD_SHIM=%1:%2").arg(change, path("big.txt"))});
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.out, "");  // nothing of the text is presented as a result
      EXPECT_EQ(result.err, "velmaro-check: big.txt: el archivo cambió durante la lectura\n");
    }
  }
}

TEST_F(checker_hostile, FailedWritesAreSaidOnceWithStatusTwo) {
  write("clean.txt", "int a;\r\n");
  // Lines enough to fill any pipe's buffer many times over.
  write("foreign.txt", QByteArray(4 << 20, '#'));
  struct Case {
    const char* label;
    QString script;
    QStringList args;
    QByteArray err;
  };
  const Case cases[] = {
      {"full disk",
       R"(exec "$0" "$@" >/dev/full)",
       {"clean.txt"},
       "error de escritura: No queda espacio en el disco"},
      {"full disk, JSON",
       R"(exec "$0" "$@" >/dev/full)",
       {"--json", "clean.txt"},
       "error de escritura: No queda espacio en el disco"},
      {"full disk, --format=json",
       R"(exec "$0" "$@" >/dev/full)",
       {"--format=json", "clean.txt"},
       "error de escritura: No queda espacio en el disco"},
      // The formats that write from the report's threads, and a folder's run.
      {"full disk, SARIF of a folder",
       R"(mkdir -p folder && cp clean.txt folder/ && exec "$0" "$@" >/dev/full)",
       {"--format=sarif", "--summary", "folder"},
       "error de escritura: No queda espacio en el disco"},
      {"full disk, explanation",
       R"(exec "$0" "$@" >/dev/full)",
       {"--explain", "VM101"},
       "error de escritura: No queda espacio en el disco"},
      {"full disk, help",
       R"(exec "$0" "$@" >/dev/full)",
       {"--help"},
       "error de escritura: No queda espacio en el disco"},
      // Nothing else may take the closed descriptor's number and get the output.
      {"closed output", R"(exec "$0" "$@" >&-)", {"clean.txt"},
       "error de escritura: Descriptor de archivo no válido"},
      {"closed input", R"(exec "$0" "$@" <&-)", {"-"}, "-: Descriptor de archivo no válido"},
      // The reader goes away; with SIGPIPE ignored, the write says EPIPE.
      {"broken pipe, SIGPIPE ignored",
       R"(trap '' PIPE; "$0" "$@" | head -c 100 >/dev/null; exit "${PIPESTATUS[0]}")",
       {"--lexical", "foreign.txt"},
       "error de escritura: Tubería rota"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Result result = run(c.args, c.script);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "velmaro-check: " + c.err + "\n");
  }
}

// Under a limit of address space the checker either checks the whole text,
// with the output of a run without a limit, or says it ran out of memory;
// threads that the system does not give only make it slower.
TEST_F(checker_hostile, MemoryAndThreadLimitsGiveTheWholeOutputOrAMessage) {
#if defined(VELMARO_ADDRESS_SANITIZER)
  GTEST_SKIP() << "a sanitized checker cannot run under a limit of address space";
#endif
  const std::string program = velmaro::bench::program(100 << 20);
  write("program.txt", QByteArray(program.data(), qsizetype(program.size())));
  const Result reference = run({}, R"(exec "$0" program.txt >reference.out)");
  ASSERT_EQ(reference.status, 1);
  const QByteArray expected = [&] {
    QFile file(path("reference.out"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  ASSERT_FALSE(expected.isEmpty());

  int checked = 0, refused = 0;
  for (const char* kib : {"150000", "400000", "1000000", "2000000", "4000000"}) {
    for (const char* mode : {"--lexical", "--syntactic", ""}) {
      SCOPED_TRACE(std::string("ulimit -v ") + kib + " " + mode);
      const Result result =
          run({}, QStringLiteral(R"(ulimit -v %1 && exec "$0" %2 program.txt >limited.out)")
                      .arg(kib, mode));
      QFile out(path("limited.out"));
      ASSERT_TRUE(out.open(QIODevice::ReadOnly));
      const QByteArray output = out.readAll();
      if (result.status == 2) {
        ++refused;
        EXPECT_EQ(result.err, "velmaro-check: program.txt: No queda memoria\n");
      } else {
        ++checked;
        EXPECT_EQ(result.err, "");
        if (*mode == '\0') {
          EXPECT_EQ(result.status, 1);
          EXPECT_TRUE(output == expected) << output.size() << " bytes, not " << expected.size();
        } else if (std::strcmp(mode, "--lexical") == 0) {
          EXPECT_EQ(result.status, 0);
          EXPECT_EQ(output, "Análisis de Léxico Correcto\n");
        } else {
          EXPECT_EQ(result.status, 1);
          EXPECT_TRUE(expected.endsWith(output)) << output.left(200).toStdString();
        }
      }
    }
  }
  // The limits reach from too little for anything to plenty.
  EXPECT_GT(checked, 0);
  EXPECT_GT(refused, 0);

  // The formats that render records on threads of their own: the whole
  // output of a run without a limit, or the message and status 2.
  for (const char* format : {"--format=json", "--format=sarif"})
    wholeOrSaidToFail(format, {"400000", "1000000", "4000000"});

  // The CSV holds its rows back to sort them: after a file that ran out of
  // memory, the rows of those checked before it are written all the same.
  write("a.txt", "int a;\r\n");
  int cutShort = 0;
  for (const char* kib : {"400000", "1000000", "4000000"}) {
    SCOPED_TRACE(std::string("ulimit -v ") + kib + " --format=csv");
    const Result result = run(
        {}, QStringLiteral(R"(ulimit -v %1 && exec "$0" --format=csv a.txt program.txt >limited.out)")
                .arg(kib));
    QFile csv(path("limited.out"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = csv.readAll().split('\n');
    EXPECT_EQ(rows.value(1), ",a.txt,utf-8,crlf,0,sí,0,0,0,sin hallazgos,,,\r");
    if (result.status == 2) {
      cutShort += rows.size() == 3;  // the header, a.txt and the end of the last row
      EXPECT_EQ(result.err, "velmaro-check: program.txt: Cannot allocate memory\n");
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_TRUE(rows.value(2).startsWith(",program.txt,")) << rows.value(2).toStdString();
    }
  }
  EXPECT_GT(cutShort, 0);

  // Thread stacks of a gigabyte each: few threads start, and the work goes on
  // with those that do.
  const Result fewer =
      run({}, R"(ulimit -v 4000000 && ulimit -s 1000000 && exec "$0" program.txt >limited.out)");
  EXPECT_EQ(fewer.status, 1);
  EXPECT_EQ(fewer.err, "");
  QFile out(path("limited.out"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_TRUE(out.readAll() == expected);
}

// The tables are written as the tokens are walked: under a limit of address
// space that leaves room for the analysis, the whole output, else the message
// and status 2, never a cut output with status 0 or 1.
TEST_F(checker_hostile, JsonTablesUnderAMemoryLimitAreWholeOrSaidToFail) {
#if defined(VELMARO_ADDRESS_SANITIZER)
  GTEST_SKIP() << "a sanitized checker cannot run under a limit of address space";
#endif
  const std::string program = velmaro::bench::program(10 << 20);
  write("program.txt", QByteArray(program.data(), qsizetype(program.size())));
  wholeOrSaidToFail("--json --tables", {"100000", "1000000", "4000000"});
}

TEST_F(checker_hostile, StreamsAndFilesBeyondTheLimits) {
  // A sparse file one byte over the limit: refused before any of it is read.
  {
    QFile sparse(path("sparse.txt"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize((qint64(16) << 30) + 1));
  }
  struct Case {
    QString file;
    QByteArray err;
  };
  const Case cases[] = {
      {"sparse.txt", "el archivo supera el límite de 16 GiB (17179869184 bytes)"},
      // A stream is read up to its own limit, then refused.
      {"/dev/zero", "el archivo supera el límite de 1 GiB (1073741824 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    const Result result = run({c.file});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "velmaro-check: " + c.file.toUtf8() + ": " + c.err + "\n");
  }

  // In a folder, the files beyond the limit and the links to folders are
  // unreadable ones among the others, and --summary counts them so.
  ASSERT_TRUE(QDir(dir_.path()).mkdir("entregas"));
  write("entregas/bien.txt", "int a;\r\n");
  ASSERT_TRUE(QFile::rename(path("sparse.txt"), path("entregas/enorme.txt")));
  ASSERT_EQ(::symlink("/proc", QFile::encodeName(path("entregas/enlace.txt")).constData()), 0);
  const Result folder = run({"--summary", "--format=csv", "entregas"});
  EXPECT_EQ(folder.status, 2);
  EXPECT_EQ(folder.out,
            "alumno,archivo,codificacion,fin_de_linea,hallazgos_lexicos,analisis_sintactico,"
            "hallazgos_sintacticos,notas,cuadros_error,estado,primer_hallazgo_linea,"
            "primer_hallazgo_tipo,primer_hallazgo_texto\r\n"
            ",entregas/bien.txt,utf-8,crlf,0,sí,0,0,0,sin hallazgos,,,\r\n"
            ",entregas/enlace.txt,,,,,,,,ilegible,,,\r\n"
            ",entregas/enorme.txt,,,,,,,,ilegible,,,\r\n");
  EXPECT_EQ(folder.err,
            "velmaro-check: entregas/enlace.txt: Es una carpeta\n"
            "velmaro-check: entregas/enorme.txt: el archivo supera el límite de 16 GiB "
            "(17179869184 bytes)\n"
            "velmaro-check: 3 archivos: 1 sin hallazgos, 0 con hallazgos, 2 ilegibles\n");

  // A /proc file, whose size says 0, is read to its end like a stream.
  const Result proc = run({"--syntactic", "/proc/self/stat"});
  EXPECT_EQ(proc.status, 1);
  EXPECT_TRUE(proc.out.contains("velmaro")) << proc.out.toStdString();
}

// A FIFO waits for its writer, as any reader does, and a slow writer's text
// is read whole.
TEST_F(checker_hostile, AFifoWaitsForItsWriterAndIsReadWhole) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
  QProcess process;
  start(process, {"fifo"});
  EXPECT_FALSE(process.waitForFinished(300));  // no writer yet: it waits
  QFile fifo(path("fifo"));
  ASSERT_TRUE(fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  for (const char* piece : {"int a", " = 5;\r\n", "a = a", " + b;\r\n"}) {
    ASSERT_GT(fifo.write(piece), 0);
    QThread::msleep(100);
  }
  fifo.close();
  const Result result = finish(process);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "Análisis de Léxico Correcto\nAsignación: Variable no declarada :b\n");
}

// In a folder only regular files are read, as grep -r reads them: a FIFO
// (which would wait for a writer for good), a device and a socket named as a
// document are named on standard error and skipped, and the run's status
// and summary are those of the files checked.
TEST_F(checker_hostile, AFolderRunReadsRegularFilesOnly) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("entregas"));
  write("entregas/bien.txt", "int a;\r\n");
  const auto native = [&](const char* name) { return QFile::encodeName(path(name)); };
  ASSERT_EQ(::mkfifo(native("entregas/cola.txt").constData(), 0600), 0);
  ASSERT_EQ(::symlink("cola.txt", native("entregas/enlace.txt").constData()), 0);
  ASSERT_EQ(::symlink("/dev/zero", native("entregas/cero.txt").constData()), 0);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray socketPath = native("entregas/socket.txt");
  ASSERT_LT(std::size_t(socketPath.size()), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const Result result = run({"--lexical", "--summary", "entregas"});
  ::close(listener);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "entregas/bien.txt: Análisis de Léxico Correcto\n");
  EXPECT_EQ(result.err,
            "velmaro-check: entregas/cero.txt: no es un archivo regular: se omite\n"
            "velmaro-check: entregas/cola.txt: no es un archivo regular: se omite\n"
            "velmaro-check: entregas/enlace.txt: no es un archivo regular: se omite\n"
            "velmaro-check: entregas/socket.txt: no es un archivo regular: se omite\n"
            "velmaro-check: 1 archivo: 1 sin hallazgos, 0 con hallazgos, 0 ilegibles\n");
}

// A folder deeper than the path limit is walked to its end and its files
// are read, each reached a piece of its path at a time; named as an
// argument, such a file is read too.
TEST_F(checker_hostile, FoldersDeeperThanThePathLimitAreChecked) {
  constexpr int kDepth = 2100;  // "a/" each: beyond the 4096 bytes of a path
  int folder = ::open(QFile::encodeName(dir_.path()).constData(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  QByteArray bottom = "hondo";
  for (int level = 0; level <= kDepth && folder >= 0; ++level) {
    const char* name = level == 0 ? "hondo" : "a";
    if (level > 0) bottom += "/a";
    ASSERT_EQ(::mkdirat(folder, name, 0700), 0) << level;
    const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY);
    ::close(folder);
    folder = inner;
    if (level == 1 || level == kDepth) {
      const char* file = level == 1 ? "uno.txt" : "fondo.txt";
      const int fd = ::openat(folder, file, O_WRONLY | O_CREAT, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, level == 1 ? "int a;" : "#", level == 1 ? 6 : 1), level == 1 ? 6 : 1);
      ::close(fd);
    }
  }
  ASSERT_GE(folder, 0);
  ::close(folder);
  bottom += "/fondo.txt";
  ASSERT_GT(bottom.size(), 4096);

  const Result walked = run({"--lexical", "--recursive", "hondo"});
  EXPECT_EQ(walked.status, 1);
  EXPECT_EQ(walked.err, "");
  EXPECT_EQ(walked.out, bottom +
                            ":  error 1: #..........Linea 1\n"
                            "hondo/a/uno.txt: Análisis de Léxico Correcto\n");
  const Result named = run({"--lexical", QString::fromLatin1(bottom)});
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.out, " error 1: #..........Linea 1\n");
  // Too deep for QTemporaryDir, not for rm.
  EXPECT_EQ(QProcess::execute("rm", {"-rf", path("hondo")}), 0);
}

const char* const kNames[] = {"names/bad\xFF\xFE.txt", "names/esc\x1B[31mred.txt",
                              "names/new\nline.txt"};

// Names are the system's bytes: a name that is not UTF-8 is checked, and
// every name is shown with its bad bytes and control characters visible.
TEST_F(checker_hostile, AnyNameIsCheckedAndShownVisibly) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("names"));
  for (const char* name : kNames) {
    const int fd = ::open(QFile::encodeName(dir_.path()).append('/').append(name).constData(),
                          O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::write(fd, "int a;\nx = 1 ;", 14), 14);
    ::close(fd);
  }
  // Byte order, in the C locale of the glob.
  const QString glob = R"(cd names && LC_ALL=C exec "$0" "$@" * gone$'\e'.txt)";
  Result result = run({"--lexical"}, glob);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out,
            "bad\\xFF\\xFE.txt: Análisis de Léxico Correcto\n"
            "esc\xE2\x90\x9B[31mred.txt: Análisis de Léxico Correcto\n"
            "new\xE2\x90\x8Aline.txt: Análisis de Léxico Correcto\n");
  EXPECT_EQ(result.err, "velmaro-check: gone\xE2\x90\x9B.txt: No existe el archivo o la carpeta\n");

  result = run({"--lexical", "--json"}, glob);
  QStringList files;
  for (const QByteArray& line : result.out.split('\n'))
    if (!line.isEmpty()) files << QJsonDocument::fromJson(line).object()["file"].toString();
  EXPECT_EQ(files, (QStringList{"bad\\xFF\\xFE.txt", "esc\u241B[31mred.txt", "new\u240Aline.txt",
                                "gone\u241B.txt"}));

  // Found in a folder, the names are the same bytes, shown the same way in
  // each format: the gcc and CSV lines each start with their whole name, and
  // SARIF's URIs keep the exact bytes.
  const QByteArray shown[] = {"names/bad\\xFF\\xFE.txt", "names/esc\xE2\x90\x9B[31mred.txt",
                              "names/new\xE2\x90\x8Aline.txt"};
  result = run({"--format=gcc", "names"});
  EXPECT_EQ(result.status, 1);
  QByteArray lines;
  for (const QByteArray& name : shown)
    lines += name + ":2:1: error: Asignación: Variable no declarada x [VM404]\n";
  EXPECT_EQ(result.out, lines);

  result = run({"--format=csv", "names"});
  lines =
      "alumno,archivo,codificacion,fin_de_linea,hallazgos_lexicos,analisis_sintactico,"
      "hallazgos_sintacticos,notas,cuadros_error,estado,primer_hallazgo_linea,"
      "primer_hallazgo_tipo,primer_hallazgo_texto\r\n";
  for (const QByteArray& name : shown)
    lines += "," + name +
             ",utf-8,lf,0,sí,1,0,1,con hallazgos,2,VM404,Asignación: Variable no declarada x\r\n";
  EXPECT_EQ(result.out, lines);

  result = run({"--format=json", "names"});
  files.clear();
  for (const QByteArray& line : result.out.split('\n'))
    if (!line.isEmpty()) files << QJsonDocument::fromJson(line).object()["file"].toString();
  EXPECT_EQ(files, (QStringList{"names/bad\\xFF\\xFE.txt", "names/esc\u241B[31mred.txt",
                                "names/new\u240Aline.txt"}));

  result = run({"--format=sarif", "names"});
  QStringList uris;
  for (const QJsonValue& artifact :
       QJsonDocument::fromJson(result.out)["runs"][0]["artifacts"].toArray())
    uris << artifact["location"]["uri"].toString();
  EXPECT_EQ(uris, (QStringList{"names/bad%FF%FE.txt", "names/esc%1B%5B31mred.txt",
                               "names/new%0Aline.txt"}));

  // QTemporaryDir cannot remove a name that is not UTF-8.
  for (const char* name : kNames)
    ::unlink(QFile::encodeName(dir_.path()).append('/').append(name).constData());

  // An option with an escape in it is shown the same way.
  result = run({"--\x1B[31m"});
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(result.err.startsWith("velmaro-check: opción no reconocida «--\xE2\x90\x9B[31m»\n"))
      << result.err.toStdString();
}

}  // namespace
