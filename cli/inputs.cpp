#include "cli/inputs.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <vector>

namespace velmaro::cli {

namespace {

namespace fs = std::filesystem;

bool isDocumentName(const QByteArray& name) {
  return name.toLower().endsWith(".txt") || name.toLower().endsWith(".doc");
}

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

fs::path pathOf(const QByteArray& native) {
  return fs::path(native.toStdString());
}

void addFolder(const QByteArray& folder, bool recursive, std::vector<Input>& inputs) {
  std::error_code error;
  fs::directory_iterator it(pathOf(folder), error);
  struct Entry {
    QString sortKey;  // the name as text, as the open dialog sorts it
    QByteArray name;
    bool folder;
  };
  std::vector<Entry> entries;
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const QByteArray name = QByteArray::fromStdString(it->path().filename().native());
    if (name.startsWith('.')) continue;  // hidden
    std::error_code ignored;
    // Folders are followed only where they are, not through links: no loops.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      if (recursive) entries.push_back({QFile::decodeName(name), name, true});
    } else if (isDocumentName(name)) {
      entries.push_back({QFile::decodeName(name), name, false});
    }
  }
  if (error) {
    inputs.push_back({folder, QString::fromLocal8Bit(error.message())});
    return;
  }
  // Names that read the same as text (their bad bytes decode alike) are
  // ordered by their bytes.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.sortKey, a.name) < std::tie(b.sortKey, b.name);
  });
  for (const Entry& e : entries) {
    if (e.folder)
      addFolder(joined(folder, e.name), recursive, inputs);
    else
      inputs.push_back({joined(folder, e.name), {}});
  }
}

}  // namespace

bool isFolder(const QByteArray& argument) {
  std::error_code ignored;
  return fs::is_directory(pathOf(argument), ignored);
}

std::vector<Input> folderInputs(const QByteArray& folder, bool recursive) {
  std::vector<Input> inputs;
  addFolder(folder, recursive, inputs);
  return inputs;
}

}  // namespace velmaro::cli
