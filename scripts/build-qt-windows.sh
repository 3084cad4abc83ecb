#!/usr/bin/env bash
# Cross-builds the Qt modules Velmora needs for 64-bit Windows from Debian's qt6-base source
# package, with Debian's mingw-w64 and the host tools of qt6-base-dev-tools, and installs them
# into a cache folder outside the checkout. A finished install is reused; the folder's name
# carries the Qt version and a digest of this script, so changing the options builds anew.
#
# Prints the install prefix on its last line; with --check, only tells whether it is built. Needs the packages of scripts/setup-windows.sh.
# VELMORA_QT_WINDOWS_CACHE overrides the cache folder (default ~/.cache/velmora).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

qt_version="$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)"   # e.g. 6.4.2+dfsg-10
qt_upstream="${qt_version%%+*}"
toolchain_text='# 64-bit Windows with mingw-w64 from Debian (posix threads); only the mingw sysroot is searched,
# so no library or header of the build host leaks in.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)'
# Debian's tarball has no wintab, hence no tablet events; Qt 6.4's Windows plugin needs OpenGL
# (loaded at run time). Every third-party library is Qt's bundled copy.
qt_options=(
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF -DFEATURE_opengl=ON -DFEATURE_testlib=ON
  -DFEATURE_openssl=OFF -DFEATURE_schannel=ON -DFEATURE_directwrite=ON
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_system_doubleconversion=OFF
)
# The install is keyed by what shapes it, not by this script's comments.
digest="$(printf '%s\n' "$qt_version" "$toolchain_text" "${qt_options[@]}" | sha256sum | cut -c1-12)"
cache="${VELMORA_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora}"
prefix="$cache/qt-$qt_upstream-mingw64-$digest"

# --check: only tells whether the build is there (exit 0) or not (exit 1).
if [ "${1:-}" = --check ]; then
  [ -f "$prefix/.complete" ]
  exit
fi
if [ -f "$prefix/.complete" ]; then
  echo "Qt for Windows: reusing $prefix" >&2
  echo "$prefix"
  exit 0
fi

work="$cache/qt-$qt_upstream-work"
mkdir -p "$work"
start=$(date +%s)

# The source, through an apt configuration of our own: the system's sources stay untouched,
# and apt checks the downloaded files against the signed index.
apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
  > "$apt_dir/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
          -o "Dir::State::Lists=$apt_dir/lists")
src="$work/qtbase-everywhere-src-$qt_upstream"
if [ ! -d "$src" ]; then
  apt-get "${apt_opts[@]}" update >&2
  (cd "$work" && apt-get "${apt_opts[@]}" source --download-only "qt6-base=$qt_version" >&2)
  tarball="$work/qt6-base_${qt_version%-*}.orig.tar.xz"
  [ -f "$tarball" ] || { echo "Qt for Windows: $tarball was not fetched" >&2; exit 1; }
  rm -rf "$work.tmp" && mkdir -p "$work.tmp"
  tar -xf "$tarball" -C "$work.tmp"
  mv "$work.tmp"/qtbase-everywhere-src-* "$src"
  rmdir "$work.tmp"
fi

# The toolchain lives beside the install: qt-cmake chains it when a project is configured.
mkdir -p "$prefix"
toolchain="$prefix/mingw-w64-toolchain.cmake"
printf '%s\n' "$toolchain_text" > "$toolchain"

build="$work/build-$digest"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${qt_options[@]}" >&2
cmake --build "$build" -j"$(nproc)" >&2
cmake --install "$build" >&2
touch "$prefix/.complete"
echo "Qt for Windows: built in $(( ($(date +%s) - start) / 60 )) min into $prefix" >&2
echo "$prefix"
