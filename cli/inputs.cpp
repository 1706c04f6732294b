#include "cli/inputs.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace velmaro::cli {

namespace {

// Whether the name ends in ".txt" or ".doc", in any letter case.
bool isDocumentName(QByteArrayView name) {
  if (name.size() < 4) return false;
  const QByteArrayView end = name.last(4);
  return end.compare(".txt", Qt::CaseInsensitive) == 0 ||
         end.compare(".doc", Qt::CaseInsensitive) == 0;
}

// The path of `name` in `folder`, made in one allocation.
QByteArray joined(const QByteArray& folder, QByteArrayView name) {
  QByteArray path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(QByteArrayView(folder));
  if (!folder.endsWith('/')) path.append('/');
  return path.append(name);
}

bool isAscii(QByteArrayView name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
}

// Read with the system's own calls: a folder of thousands of files is listed
// without a path object or a look at each file.
void addFolder(const QByteArray& folder, bool recursive, std::vector<Input>& inputs) {
  DIR* const listing = ::opendir(folder.constData());
  if (!listing) {
    inputs.push_back({folder, QString::fromLocal8Bit(std::generic_category().message(errno))});
    return;
  }
  struct Entry {
    QByteArray path;  // in the folder, ending in the name
    qsizetype nameSize;
    bool folder;
    QString sortKey;  // the name as text, as the open dialog sorts it
    QByteArrayView name() const { return QByteArrayView(path).last(nameSize); }
  };
  std::vector<Entry> entries;
  bool ascii = true;
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (!entry) {
      error = errno;
      break;
    }
    const QByteArrayView name(entry->d_name);
    if (name.startsWith('.')) continue;  // hidden, and the folder itself and its parent
    // Folders are followed only where they are, not through links: no loops.
    bool inner = entry->d_type == DT_DIR;  // a folder in the folder
    struct stat status;
    if (entry->d_type == DT_UNKNOWN)
      inner = ::fstatat(::dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
              S_ISDIR(status.st_mode);
    if (inner ? !recursive : !isDocumentName(name)) continue;
    entries.push_back({joined(folder, name), name.size(), inner, {}});
    ascii = ascii && isAscii(name);
  }
  ::closedir(listing);
  if (error) {
    inputs.push_back({folder, QString::fromLocal8Bit(std::generic_category().message(error))});
    return;
  }
  // ASCII names sort as text just as they sort as bytes: by their first
  // eight bytes as one number, then by the rest. Others are sorted as text,
  // and those that read the same (their bad bytes decode alike) by their
  // bytes. The entries stay where they are; their places are sorted.
  struct Place {
    std::uint64_t first;  // big-endian, padded with zeros, which no name holds
    const Entry* entry;
  };
  std::vector<Place> sorted;
  sorted.reserve(entries.size());
  for (const Entry& e : entries) {
    std::uint64_t first = 0;
    for (qsizetype i = 0; i < 8; ++i)
      first = first << 8 | (i < e.nameSize ? uchar(e.name()[i]) : 0);
    sorted.push_back({first, &e});
  }
  const auto bytes = [](const Place& p) {
    const QByteArrayView name = p.entry->name();
    return std::string_view(name.data(), std::size_t(name.size()));
  };
  if (ascii) {
    std::sort(sorted.begin(), sorted.end(), [&](const Place& a, const Place& b) {
      return a.first != b.first ? a.first < b.first : bytes(a) < bytes(b);
    });
  } else {
    for (Entry& e : entries) e.sortKey = QFile::decodeName(e.name().toByteArray());
    std::sort(sorted.begin(), sorted.end(), [&](const Place& a, const Place& b) {
      return a.entry->sortKey != b.entry->sortKey ? a.entry->sortKey < b.entry->sortKey
                                                  : bytes(a) < bytes(b);
    });
  }
  for (const Place& p : sorted) {
    if (p.entry->folder)
      addFolder(p.entry->path, recursive, inputs);
    else
      inputs.push_back({p.entry->path, {}});
  }
}

}  // namespace

bool isFolder(const QByteArray& argument) {
  struct stat status;
  return ::stat(argument.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::vector<Input> folderInputs(const QByteArray& folder, bool recursive) {
  std::vector<Input> inputs;
  addFolder(folder, recursive, inputs);
  return inputs;
}

}  // namespace velmaro::cli
