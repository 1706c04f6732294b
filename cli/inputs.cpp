#include "cli/inputs.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace velmaro::cli {

namespace {

namespace fs = std::filesystem;

bool isDocumentName(const QString& name) {
  return name.endsWith(".txt", Qt::CaseInsensitive) || name.endsWith(".doc", Qt::CaseInsensitive);
}

QString joined(const QString& folder, const QString& name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

void addFolder(const QString& folder, bool recursive, std::vector<Input>& inputs) {
  std::error_code error;
  fs::directory_iterator it(fs::path(QFile::encodeName(folder).toStdString()), error);
  struct Entry {
    QString name;
    bool folder;
  };
  std::vector<Entry> entries;
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(it->path().filename()));
    if (name.startsWith('.')) continue;  // hidden
    std::error_code ignored;
    // Folders are followed only where they are, not through links: no loops.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      if (recursive) entries.push_back({name, true});
    } else if (isDocumentName(name)) {
      entries.push_back({name, false});
    }
  }
  if (error) {
    inputs.push_back({folder, QString::fromLocal8Bit(error.message())});
    return;
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  for (const Entry& e : entries) {
    if (e.folder)
      addFolder(joined(folder, e.name), recursive, inputs);
    else
      inputs.push_back({joined(folder, e.name), {}});
  }
}

}  // namespace

InputList expandArguments(const QStringList& arguments, bool recursive) {
  InputList list;
  for (const QString& argument : arguments) {
    if (argument != "-" && QFileInfo(argument).isDir()) {
      list.anyFolder = true;
      addFolder(argument, recursive, list.inputs);
    } else {
      list.inputs.push_back({argument, {}});
    }
  }
  return list;
}

}  // namespace velmaro::cli
