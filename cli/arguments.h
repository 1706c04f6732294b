// The checker's command line, read as GNU programs read theirs: long options
// with "=VALUE" or the value in the next argument, bundled short options,
// options and files in any order, "--" before files that start with "-", and
// each mistake named in Spanish in GNU's words. QCommandLineParser's own
// messages and help are in English (and its Spanish translation is partial),
// so the options are QCommandLineOption values read here.
#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace velmaro::cli {

class CommandLine {
 public:
  void addOptions(const QList<QCommandLineOption>& options);
  // An option whose value may be left out when nothing follows it on the
  // line (--explain alone).
  void setValueOptional(const QCommandLineOption& option);

  // Reads the arguments, the program's name first. Answers the usage error
  // in words ("opción no reconocida «--frobnicate»"), the arguments' bytes
  // kept as they came; empty when the line is well formed.
  QByteArray parse(const QStringList& arguments);

  // As QCommandLineParser has them: by the option or by any of its names.
  bool isSet(const QCommandLineOption& option) const;
  bool isSet(const QString& name) const;
  // The value given last, or the option's default.
  QString value(const QCommandLineOption& option) const;
  QString value(const QString& name) const;
  QStringList positionalArguments() const { return positional_; }

  // The options for --help, one to a line or more ("  -h, --help   Muestra
  // …"), descriptions in a column, wrapped at 80 characters.
  QString optionsHelp() const;

 private:
  const QCommandLineOption* find(const QString& name) const;
  QList<QCommandLineOption> options_;
  QSet<QString> optionalValue_;
  QHash<QString, QStringList> given_;  // by an option's first name: its values
  QStringList positional_;
};

// "«ARGUMENT»", the argument's bytes as they came (commandLine(), io.h).
QByteArray quoted(const QString& argument);

}  // namespace velmaro::cli
