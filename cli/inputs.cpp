#include "cli/inputs.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/files.h"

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

// What a name in a folder stands for, from the type that the listing gives,
// asked of the system only where it gives none or the name is a link: a
// document, a folder, a FIFO, device or socket to skip, with `others` any
// other file, or nothing.
enum class Kind { None, Document, Folder, Special, Other };

Kind kindOf(int folder, const dirent& entry, bool others) {
  unsigned char type = entry.d_type;
  struct stat status;
  if (type == DT_UNKNOWN && ::fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
    type = IFTODT(status.st_mode);
  // Folders are followed only where they are, not through links: no loops.
  if (type == DT_DIR) return Kind::Folder;
  if (!isDocumentName(entry.d_name)) return others ? Kind::Other : Kind::None;
  // A link stands for what it leads to; one that leads nowhere, or to a
  // folder, is a document that the read says cannot be read.
  if (type == DT_LNK && ::fstatat(folder, entry.d_name, &status, 0) == 0)
    type = IFTODT(status.st_mode);
  switch (type) {
    case DT_FIFO:
    case DT_CHR:
    case DT_BLK:
    case DT_SOCK:
      return Kind::Special;
    default:
      return Kind::Document;
  }
}

struct Entry {
  QByteArray path;  // in the folder, ending in the name
  qsizetype nameSize;
  Kind kind;
  QString sortKey;  // the name as text, as the open dialog sorts it
  QByteArrayView name() const { return QByteArrayView(path).last(nameSize); }
};

// A folder's entries and the order to take them in.
struct Listing {
  struct Place {
    std::uint64_t first;  // big-endian, padded with zeros, which no name holds
    const Entry* entry;
  };
  std::vector<Entry> entries;
  std::vector<Place> sorted;  // the places of `entries`, which stay where they are
  std::size_t next = 0;       // in `sorted`
  bool holdsFolders = false;

  // Moved, which keeps the places good, and never copied.
  Listing() = default;
  Listing(Listing&&) = default;
  Listing& operator=(Listing&&) = default;
};

// Read with the system's own calls: a folder of thousands of files is listed
// without a path object or a look at each file. A folder that cannot be
// listed goes into `inputs` with the reason, and gives no listing. Folders
// are in the listing with `recursive`, the other files with `others`.
std::optional<Listing> list(const QByteArray& folder, bool recursive, bool others,
                            std::vector<Input>& inputs) {
  // Opened by the path in pieces, so that a folder deeper than the path
  // limit is listed too.
  const int fd = document::openPath(folder, O_RDONLY | O_DIRECTORY);
  DIR* const listing = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!listing) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    inputs.push_back({folder, QString::fromLocal8Bit(std::generic_category().message(error))});
    return std::nullopt;
  }
  Listing out;
  std::vector<Entry>& entries = out.entries;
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
    const Kind kind = kindOf(fd, *entry, others);
    if (kind == Kind::Folder) out.holdsFolders = true;
    if (kind == Kind::None || (kind == Kind::Folder && !recursive)) continue;
    entries.push_back({joined(folder, name), name.size(), kind, {}});
    ascii = ascii && isAscii(name);
  }
  ::closedir(listing);
  if (error) {
    inputs.push_back({folder, QString::fromLocal8Bit(std::generic_category().message(error))});
    return std::nullopt;
  }
  // ASCII names sort as text just as they sort as bytes: by their first
  // eight bytes as one number, then by the rest. Others are sorted as text,
  // and those that read the same (their bad bytes decode alike) by their
  // bytes.
  using Place = Listing::Place;
  std::vector<Place>& sorted = out.sorted;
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
  return out;
}

}  // namespace

bool isFolder(const QByteArray& argument) {
  const int fd = document::openPath(argument, O_PATH | O_DIRECTORY);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

FolderContents folderInputs(const QByteArray& folder, bool recursive, bool handIns) {
  FolderContents out;
  std::vector<Input>& inputs = out.inputs;
  handIns = handIns && recursive;
  // The folders being walked, outermost first: a loop, not a call for each
  // level, so that no depth of folders runs out of stack.
  std::vector<Listing> open;
  if (std::optional<Listing> top = list(folder, recursive, false, inputs)) {
    out.holdsFolders = top->holdsFolders;
    open.push_back(*std::move(top));
  }
  // With `handIns`: the folder right under `folder` being walked, and the
  // inputs before it.
  EmptyFolder student;
  std::size_t before = 0;
  while (!open.empty()) {
    Listing& current = open.back();
    if (current.next == current.sorted.size()) {
      open.pop_back();
      if (handIns && open.size() == 1 && inputs.size() == before)
        out.emptyFolders.push_back(std::move(student));
      continue;
    }
    const Entry& entry = *current.sorted[current.next++].entry;
    if (entry.kind == Kind::Other) {
      if (student.otherCount++ < kNamedOthers)
        student.others.push_back(entry.path.sliced(student.name.size() + 1));
    } else if (entry.kind != Kind::Folder) {
      inputs.push_back({entry.path, {}, entry.kind == Kind::Special});
    } else {
      if (handIns && open.size() == 1) {
        student = {entry.path, {}, 0};
        before = inputs.size();
      }
      // A folder that cannot be listed stands in `inputs`, and so is no
      // empty one.
      if (std::optional<Listing> inner = list(entry.path, recursive, handIns, inputs))
        open.push_back(*std::move(inner));
    }
  }
  return out;
}

QByteArrayView studentOf(const QByteArray& folder, const Input& input) {
  const qsizetype start = folder.size() + (folder.endsWith('/') ? 0 : 1);
  if (input.name.size() <= start) return {};  // the folder given, which could not be listed
  const QByteArrayView below = QByteArrayView(input.name).sliced(start);
  const qsizetype slash = below.indexOf('/');
  // A folder that could not be listed is named without a "/" after it.
  if (slash < 0) return input.unreadable.isEmpty() ? QByteArrayView() : below;
  return below.first(slash);
}

}  // namespace velmaro::cli
