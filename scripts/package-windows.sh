#!/usr/bin/env bash
# Builds the whole of Velmora for 64-bit Windows, and from it the installer
# velmora-VERSION-setup.exe and the portable velmora-VERSION-windows.zip, in build-win-qt/package/.
# RelWithDebInfo (-O2), stripped when staged: at -O3 gcc 12 warns falsely inside std::string.
# Qt for Windows is built first when its cache is missing (scripts/build-qt-windows.sh: about an
# hour on two cores, once). The Wine tests of the result: scripts/test-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-windows.sh
qt="$(scripts/build-qt-windows.sh | tail -n 1)"

build=build-win-qt
export CCACHE_BASEDIR="$PWD"
"$qt/bin/qt-cmake" -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_BUILD_BENCH=OFF -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  ${VELMORA_WARNINGS_AS_ERRORS:+-DVELMORA_WARNINGS_AS_ERRORS="$VELMORA_WARNINGS_AS_ERRORS"} >/dev/null
cmake --build "$build" -j"$(nproc)"

version="$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
out="$build/package"
stage="$out/Velmora"
rm -rf "$out"
mkdir -p "$out"
cmake --install "$build" --prefix "$stage" --strip >/dev/null

# Every DLL the program and Qt's plugins import: Qt's, then the compiler's runtime.
runtime_dll() { dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name="$1")"; }
python3 scripts/deploy-windows.py --objdump x86_64-w64-mingw32-objdump --dest "$stage/bin" \
  --search "$qt/bin" --search "$(runtime_dll libstdc++-6.dll)" --search "$(runtime_dll libwinpthread-1.dll)" \
  --binary "$stage/bin/velmora.exe" --plugin "$qt/plugins/platforms/qwindows.dll=platforms" \
  --plugin "$qt/plugins/styles/qwindowsvistastyle.dll=styles" > "$out/shipped.txt"
x86_64-w64-mingw32-strip "$stage"/bin/*.dll "$stage"/bin/*/*.dll

# The installer's file lists: what it puts in place and exactly what its uninstaller removes.
(
  cd "$stage"
  find . -type d | sort | while read -r dir; do
    printf 'SetOutPath "$INSTDIR%s"\n' "$(printf '%s' "${dir#.}" | tr / '\\')"
    find "$dir" -maxdepth 1 -type f | sort | while read -r f; do
      printf 'File "%s"\n' "$(printf '%s' "$PWD/${f#./}")"
    done
  done
) > "$out/install-files.nsh"
(
  cd "$stage"
  find . -type f | sort | while read -r f; do printf 'Delete "$INSTDIR\\%s"\n' "$(printf '%s' "${f#./}" | tr / '\\')"; done
  find . -mindepth 1 -type d | sort -r | while read -r d; do printf 'RMDir "$INSTDIR\\%s"\n' "$(printf '%s' "${d#./}" | tr / '\\')"; done
) > "$out/uninstall-files.nsh"
# Leaves the installer's SetOutPath at the install folder for the uninstaller it writes.
echo 'SetOutPath "$INSTDIR"' >> "$out/install-files.nsh"

makensis -V2 -DVERSION="$version" -DSTAGE="$PWD/$stage" -DFILES="$PWD/$out/install-files.nsh" \
  -DUNFILES="$PWD/$out/uninstall-files.nsh" -DOUTFILE="$PWD/$out/velmora-$version-setup.exe" \
  packaging/windows/velmora.nsi
(cd "$out" && python3 -m zipfile -c "velmora-$version-windows.zip" Velmora)
echo "Windows package: $out/velmora-$version-setup.exe and $out/velmora-$version-windows.zip"
