#!/usr/bin/env bash
# The two ways of installing VELMARO, each into a scratch folder, never into
# the machine itself.
#
# package_test.sh install BUILD SCRATCH VERSION BUILT_CHECKER EXAMPLES
#   cmake --install into SCRATCH, then the checks of check_tree.sh.
# package_test.sh deb BUILD SCRATCH VERSION BUILT_CHECKER EXAMPLES
#   CPack's Debian package in SCRATCH: its control fields, then its files
#   extracted with dpkg-deb and the checks of check_tree.sh.
# package_test.sh lintian SCRATCH VERSION
#   lintian on the package that "deb" left in SCRATCH: errors and warnings
#   fail, the information tags are only shown.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
need() {
  command -v "$1" >/dev/null || fail "$1 is missing: install $2 (scripts/deps does)"
}
package_file() { # SCRATCH VERSION
  echo "$1/velmaro_$2_$(dpkg --print-architecture).deb"
}

mode=$1
shift
case $mode in
install)
  build=$1 scratch=$2 version=$3 built_checker=$4 examples=$5
  rm -rf "$scratch"
  DESTDIR=$scratch cmake --install "$build" --prefix /usr >/dev/null
  "$here/check_tree.sh" "$scratch" "$version" "$built_checker" "$examples"
  ;;
deb)
  build=$1 scratch=$2 version=$3 built_checker=$4 examples=$5
  need dpkg-deb dpkg
  need dpkg-shlibdeps dpkg-dev
  rm -rf "$scratch"
  mkdir -p "$scratch"
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log"
    fail "cpack could not build the package"
  }
  deb=$(package_file "$scratch" "$version")
  [ -f "$deb" ] || fail "no $deb"

  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = velmaro ] || fail "Package is $(field Package)"
  [ "$(field Version)" = "$version" ] || fail "Version is $(field Version), not $version"
  [ "$(field Section)" = education ] || fail "Section is $(field Section)"
  [[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@velmaro\.example\>$ ]] ||
    fail "Maintainer is $(field Maintainer)"
  [ -n "$(field Description | sed 1d)" ] || fail "the package has no long description"
  # What dpkg-shlibdeps found for both programs, and the platform plugins.
  depends=$(field Depends)
  names=$(sed 's/ *([^)]*)//g; s/ *[,|] */\n/g' <<<"$depends")
  for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
    grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
  done
  outside=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '^\./usr/' || true)
  [ -z "$outside" ] || fail "files outside /usr: $outside"

  dpkg-deb -x "$deb" "$scratch/root"
  "$here/check_tree.sh" "$scratch/root" "$version" "$built_checker" "$examples"
  ;;
lintian)
  scratch=$1 version=$2
  need lintian lintian
  deb=$(package_file "$scratch" "$version")
  [ -f "$deb" ] || fail "no $deb: the package test did not build it"
  # lintian warns when it runs as root, which a test machine may well be.
  status=0
  lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 ||
    status=$?
  grep -v 'running with root privileges is not recommended' "$scratch/lintian.log" || true
  [ "$status" = 0 ] || fail "lintian found errors or warnings (status $status)"
  echo "lintian: no error and no warning"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
