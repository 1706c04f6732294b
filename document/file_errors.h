// Why a file could not be read or written, in the program's own Spanish words:
// the window's boxes and the checker's messages say the same.
#pragma once

#include <QString>

namespace velmaro::document {

struct SaveOutcome;

// The reason to show for a failed file operation. `errorNumber` is the errno
// of the failing call when the caller has it (0 when not), `platformText`
// the platform's description of the failure (for instance
// QFileDevice::errorString()). The reasons a person meets (no such file,
// permission denied, a folder, not a folder, no space left, a read-only file
// system, a name too long, a file too large, a loop of links, no memory, an
// output closed or gone, too many open files, an input or output error) come
// in Spanish whatever the locale; with no errno they are recognised by the
// platform's wording of them. Anything else keeps the platform's text.
QString fileErrorReason(int errorNumber, const QString& platformText);

// Why a save failed: the system's reason, as above, or that what the name
// leads to is no file that a save may replace.
QString saveFailureReason(const SaveOutcome& outcome);

// fileErrorReason() of an errno alone, worded by the system when no Spanish
// is known for it.
QString fileErrorReason(int errorNumber);

}  // namespace velmaro::document
