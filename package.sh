#!/usr/bin/env bash
# Makes the Debian package from this tree: installs the build packages
# (setup.sh), builds the program alone in its own build folder (Release, no
# tests) and runs CPack. Prints the package's path.
#   ./package.sh            -> build-package/vorlane_<version>_<arch>.deb
# VORLANE_PACKAGE_BUILD_DIR chooses another build folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh"
build=${VORLANE_PACKAGE_BUILD_DIR:-$here/build-package}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/*.deb)
echo "$deb"
