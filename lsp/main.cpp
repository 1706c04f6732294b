// velmaro-lsp: the analyses' findings in an editor, through the Language
// Server Protocol on standard input and output.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "lsp/server.h"

int main(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--version") == 0) {
      std::printf("velmaro-lsp %s\n", VELMARO_VERSION);
      return 0;
    }
    if (std::strcmp(argv[k], "--help") == 0 || std::strcmp(argv[k], "-h") == 0) {
      std::printf(
          "Uso: velmaro-lsp [--stdio]\n"
          "Servidor del protocolo de lenguajes (LSP) de VELMARO: un editor lo inicia\n"
          "y le habla por la entrada y la salida estándar.\n");
      return 0;
    }
    // Editors pass --stdio to a server that speaks on its standard streams.
    if (std::strcmp(argv[k], "--stdio") != 0) {
      std::fprintf(stderr, "velmaro-lsp: opción desconocida: %s\n", argv[k]);
      return 2;
    }
  }
  // A closed standard descriptor is opened on /dev/null, so that no file the
  // server opens takes its number; a client that goes away is a failed
  // write, not a signal.
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  std::signal(SIGPIPE, SIG_IGN);
  velmaro::lsp::Server server(STDIN_FILENO, STDOUT_FILENO);
  return server.run();
}
