/*
 * Reads a command line against the registered options, answers queries about it and lays out the
 * options' help. Options have to be added before parse(), which files values under an option's
 * first name, so all its spellings share one entry that isSet() and value() then look up. A
 * mistake ends parse() at once and leaves what was read so far in place, so the queries describe a
 * whole line only after an empty answer. The help depends on the registered options alone and
 * needs no parse.
 */
#include "cli/arguments.h"

#include <algorithm>

namespace velmaro::cli {

namespace {

// The help's lines are at most this many characters, as a terminal shows them.
constexpr qsizetype kHelpWidth = 80;

// The value name decides this: an option registered without one is a plain flag.
bool takesValue(const QCommandLineOption& option) {
  return !option.valueName().isEmpty();
}

// "-h, --help", "      --format=FORMATO", "      --explain [ID]".
QString optionTag(const QCommandLineOption& option, bool valueOptional) {
  QString shortNames, longNames;
  for (const QString& name : option.names()) {
    if (name.size() == 1)
      shortNames += '-' + name + ", ";
    else
      longNames += (longNames.isEmpty() ? "--" : ", --") + name;
  }
  // Four spaces take the room of "-h, ", so long names line up whether or not a short one comes
  // first.
  QString tag = (shortNames.isEmpty() ? QString(4, ' ') : shortNames) + longNames;
  if (takesValue(option))
    tag += valueOptional ? " [" + option.valueName() + ']' : '=' + option.valueName();
  return tag;
}

}  // namespace

// Each character becomes one byte, which restores the original bytes if the argument was decoded
// as Latin-1; characters above U+00FF would be lost.
QByteArray quoted(const QString& argument) {
  return "«" + argument.toLatin1() + "»";
}

void CommandLine::addOptions(const QList<QCommandLineOption>& options) {
  options_ += options;
}

void CommandLine::setValueOptional(const QCommandLineOption& option) {
  optionalValue_.insert(option.names().constFirst());
}

// The first option registered under a name wins. The pointer leads into options_, so it must not
// be kept across addOptions().
const QCommandLineOption* CommandLine::find(const QString& name) const {
  for (const QCommandLineOption& option : options_)
    if (option.names().contains(name)) return &option;
  return nullptr;
}

QByteArray CommandLine::parse(const QStringList& arguments) {
  given_.clear();
  positional_.clear();
  bool onlyFiles = false;  // after "--"
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // A lone "-" counts as a file. The exact "--" is tested before the prefix below, which would
    // otherwise read it as an option with an empty name.
    if (onlyFiles || argument == "-" || !argument.startsWith('-')) {
      positional_ << argument;
    } else if (argument == "--") {
      onlyFiles = true;
    } else if (argument.startsWith("--")) {
      const qsizetype equals = argument.indexOf('=');
      // For "--format=csv" the "=" is at 8, so six characters from 2 give "format"; without "=",
      // -1 takes the rest. Only the first "=" splits, so a value may contain more.
      const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
      const QCommandLineOption* option = find(name);
      // One-letter names are refused here, so "--h" doesn't pass for "-h".
      if (!option || name.size() < 2) return "opción no reconocida " + quoted(argument);
      QStringList& values = given_[option->names().constFirst()];
      if (!takesValue(*option)) {
        if (equals >= 0) return "la opción " + quoted("--" + name) + " no admite ningún argumento";
        // The null string marks the flag as given; it is also what value() then returns, instead
        // of a default.
        values << QString();
      } else if (equals >= 0) {
        values << argument.mid(equals + 1);
      } else if (i + 1 < arguments.size()) {
        // The next argument is the value even if it starts with "-", and also when the value is
        // optional. Advancing i keeps it from being read again.
        values << arguments[++i];
      } else if (optionalValue_.contains(option->names().constFirst())) {
        values << QString();
      } else {
        return "la opción " + quoted("--" + name) + " requiere un argumento";
      }
    } else {
      // One or more short options, the last of which may take the rest as its value.
      for (qsizetype at = 1; at < argument.size(); ++at) {
        const QString name = argument.mid(at, 1);
        const QCommandLineOption* option = find(name);
        if (!option) return "opción no válida -- " + quoted(name);
        QStringList& values = given_[option->names().constFirst()];
        if (!takesValue(*option)) {
          values << QString();
        } else if (at + 1 < argument.size()) {
          // The rest of the bundle is the value, an "=" included: if q is a flag and f takes a
          // value, "-qfcsv" sets q and gives f "csv".
          values << argument.mid(at + 1);
          break;
        } else if (i + 1 < arguments.size()) {
          values << arguments[++i];
        } else {
          return "la opción requiere un argumento -- " + quoted(name);
        }
      }
    }
  }
  return {};
}

bool CommandLine::isSet(const QCommandLineOption& option) const {
  return given_.contains(option.names().constFirst());
}

bool CommandLine::isSet(const QString& name) const {
  const QCommandLineOption* option = find(name);
  return option && isSet(*option);
}

QString CommandLine::value(const QCommandLineOption& option) const {
  const auto found = given_.constFind(option.names().constFirst());
  // The last value wins over earlier ones, and an empty one from "--name=" still counts as given.
  // The default serves only an option that wasn't given.
  if (found != given_.cend() && !found->isEmpty()) return found->constLast();
  return option.defaultValues().value(0);
}

QString CommandLine::value(const QString& name) const {
  const QCommandLineOption* option = find(name);
  return option ? value(*option) : QString();
}

QString CommandLine::optionsHelp() const {
  QStringList tags;
  qsizetype width = 0;
  for (const QCommandLineOption& option : options_) {
    // Hidden options get a tag too, so that tags and options_ share indexes; their tags also count
    // towards the width.
    tags << "  " + optionTag(option, optionalValue_.contains(option.names().constFirst()));
    width = std::max(width, tags.constLast().size());
  }
  // Each description in its column, its words wrapped within the line.
  const qsizetype column = width + 2;
  QString help;
  for (qsizetype i = 0; i < options_.size(); ++i) {
    if (options_[i].flags() & QCommandLineOption::HiddenFromHelp) continue;
    QString line = tags[i].leftJustified(column);
    bool lineHasWords = false;
    for (const QString& word : options_[i].description().split(' ', Qt::SkipEmptyParts)) {
      // The 1 is the space before the word: a line of 74 takes a word of 5 and wraps one of 6. A
      // word too long for the column goes alone on its line and overruns, since wrapping again
      // wouldn't help.
      if (lineHasWords && line.size() + 1 + word.size() > kHelpWidth) {
        help += line + '\n';
        line = QString(column, ' ');
        lineHasWords = false;
      }
      line += (lineHasWords ? " " : "") + word;
      lineHasWords = true;
    }
    help += line + '\n';
  }
  return help;
}

}  // namespace velmaro::cli
