#!/usr/bin/env bash
# Runs a web test when what it reads has been built; otherwise says what is
# missing and exits with 77, which ctest counts as skipped.
#
#   when_built.sh PATH... -- COMMAND...
set -euo pipefail
while [ "$1" != -- ]; do
  if [ ! -e "$1" ]; then
    echo "skipped: $1 is not there (bash scripts/web builds the page, its engine and its packages)"
    exit 77
  fi
  shift
done
shift
exec "$@"
