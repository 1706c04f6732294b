// Why a file could not be read or written, in the program's own Spanish words.
#pragma once

#include <QString>

class QFileDevice;

namespace velmaro::app {

// The reason to show for a failed file operation. `errorNumber` is the errno
// of the failing call when the caller has it (0 when not), `platformText`
// the platform's description of the failure (for instance
// QFileDevice::errorString()). The reasons a person meets (no such file,
// permission denied, a folder, not a folder, no space left, a read-only file
// system, a name too long, a file too large) come in Spanish whatever the
// locale; with no errno they are recognised by the platform's wording of
// them. Anything else keeps the platform's text.
QString fileErrorReason(int errorNumber, const QString& platformText);

// The same for a file whose operation failed, from its errorString().
QString fileErrorReason(const QFileDevice& file);

}  // namespace velmaro::app
