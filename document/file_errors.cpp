/*
 * Puts a failure into Spanish by walking one table of reasons from the top, where the first
 * matching row wins. A nonzero errno is looked up by number alone; the platform's text is compared
 * only when the errno is 0, and comes back unchanged when no row matches. Save failures take the
 * errno-only form, which fetches the system's text itself.
 */
#include "document/file_errors.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "document/save.h"

namespace velmaro::document {

namespace {

struct Reason {
  std::initializer_list<int> errorNumbers;
  // How Qt words some of these itself (translated or not) instead of the C
  // library's strerror().
  std::initializer_list<const char*> qtWordings;
  const char* spanish;
};

const Reason kReasons[] = {
    {{ENOENT}, {"No such file or directory"}, "No existe el archivo o la carpeta"},
    {{EACCES, EPERM}, {"Permission denied"}, "Permiso denegado"},
    {{EISDIR}, {"file to open is a directory"}, "Es una carpeta"},
    {{ENOTDIR}, {}, "Un elemento de la ruta no es una carpeta"},
    {{ENOSPC, EDQUOT}, {"No space left on device"}, "No queda espacio en el disco"},
    {{EROFS}, {}, "El sistema de archivos es de solo lectura"},
    {{ENAMETOOLONG}, {}, "El nombre es demasiado largo"},
    {{EFBIG}, {}, "El archivo es demasiado grande"},
    {{ENOMEM}, {}, "No queda memoria"},
    {{ELOOP}, {}, "Demasiados niveles de enlaces simbólicos"},
    {{EBADF}, {}, "Descriptor de archivo no válido"},
    {{EPIPE}, {}, "Tubería rota"},
    {{EMFILE, ENFILE}, {}, "Demasiados archivos abiertos"},
    {{EIO}, {}, "Error de entrada/salida"},
    {{EAGAIN}, {}, "Recurso no disponible temporalmente"},
};

// The words of strerror() depend on the locale, so the text is compared at run time with what this
// process would get, whole and case-sensitive.
bool wordedAs(const Reason& reason, const QString& text) {
  for (int number : reason.errorNumbers)
    if (text == QString::fromLocal8Bit(std::strerror(number))) return true;
  for (const char* wording : reason.qtWordings)
    if (text == QLatin1String(wording) || text == QCoreApplication::translate("QIODevice", wording))
      return true;
  return false;
}

}  // namespace

QString fileErrorReason(int errorNumber, const QString& platformText) {
  for (const Reason& reason : kReasons) {
    // With ENOSPC the disk row matches whatever the text says; with 0 and "Permission denied" the
    // number test fails and the wording picks the second row.
    const bool byNumber = errorNumber != 0 && std::count(reason.errorNumbers.begin(),
                                                         reason.errorNumbers.end(), errorNumber);
    if (byNumber || (errorNumber == 0 && wordedAs(reason, platformText)))
      return QString::fromUtf8(reason.spanish);
  }
  return platformText;
}

QString fileErrorReason(int errorNumber) {
  return fileErrorReason(errorNumber, qt_error_string(errorNumber));
}

QString saveFailureReason(const SaveOutcome& outcome) {
  // Tested first because saveFile() leaves the error at 0 for this status, which gives the lookup
  // no number to go by.
  if (outcome.status == SaveOutcome::NotRegular) return QStringLiteral("No es un archivo regular");
  return fileErrorReason(outcome.error);
}

}  // namespace velmaro::document
