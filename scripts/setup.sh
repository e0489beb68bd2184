#!/usr/bin/env bash
# Installs what the build needs on Debian 12, then builds and either launches the program or runs every test.
#   scripts/setup.sh run    release build, then start the desktop program
#   scripts/setup.sh test   AddressSanitizer + UndefinedBehaviorSanitizer build, then all tests through CTest, then
#                           the core libraries and the command-line tool built once without windows
set -euo pipefail

mode=${1:-}
case "$mode" in
    run | test) ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac

top=$(cd "$(dirname "$0")/.." && pwd)
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6opengl6-dev qt6-serialport-dev qt6-charts-dev
    libzip-dev fonts-noto-cjk libgtest-dev libgmock-dev socat poppler-utils qt6-translations-l10n
    libqt6sql6-sqlite libqt6sql6-psql libxlsxwriter-dev libpq-dev libgsl-dev lld)
if [ "$mode" = run ]; then
    packages+=(qt6-qpa-plugins)
else
    # The tools that check the installed file types, desktop entry and software-centre metainfo; the records
    # tests start their own PostgreSQL server; the package test makes the Debian package (dpkg-shlibdeps finds its
    # Depends, file tells it the programs) and checks it with lintian.
    packages+=(libbenchmark-dev appstream desktop-file-utils shared-mime-info libxml2-utils postgresql dpkg-dev file
        lintian)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
if [ "$mode" = run ]; then
    cmake -S "$top" -B "$top/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF
    cmake --build "$top/build-release" -j "$jobs"
    exec "$top/build-release/app/corvane-elisa"
fi

cmake -S "$top" -B "$top/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON
cmake --build "$top/build-test" -j "$jobs"
(cd "$top/build-test" && ctest --output-on-failure -j "$jobs")

# The core without the window libraries, so it stays window-free in practice and not only by the configure checks:
# a folder of its own, no sanitizers and no tests, to keep it short.
cmake -S "$top" -B "$top/build-core" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_BUILD_GUI=OFF \
    -DCORVANE_BUILD_TESTS=OFF
cmake --build "$top/build-core" -j "$jobs"
