# Windows test programs of the mingw-w64 build run under Wine, in a prefix of their own inside
# the build folder. The fixture "wine" makes the prefix once before the first test (making it
# from two tests at once would race) and stops its wineserver after the last, so nothing is
# left running when ctest ends.
set(VELMORA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# Debian keeps wine64 and wineserver out of PATH, in Wine's own folder.
find_program(VELMORA_WINE64 wine64 PATHS /usr/lib/wine REQUIRED)
find_program(VELMORA_WINESERVER wineserver PATHS /usr/lib/wine REQUIRED)
# Test programs built with Qt find its DLLs and the compiler's runtime through WINEPATH, whose
# ';' a CMake list cannot carry: a small script in the build folder sets the environment.
set(velmora_wine_path "")
set(velmora_qt_plugins "")
if(TARGET Qt6::Core)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                  OUTPUT_VARIABLE velmora_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                  OUTPUT_VARIABLE velmora_winpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(velmora_libstdcxx_dir ${velmora_libstdcxx} DIRECTORY)
  get_filename_component(velmora_winpthread_dir ${velmora_winpthread} DIRECTORY)
  get_target_property(velmora_qtcore_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
  get_filename_component(velmora_qt_bin ${velmora_qtcore_dll} DIRECTORY)
  get_filename_component(velmora_qt_plugins ${velmora_qt_bin}/../plugins ABSOLUTE)
  set(velmora_wine_path "${velmora_qt_bin};${velmora_libstdcxx_dir};${velmora_winpthread_dir}")
endif()
set(VELMORA_WINE ${CMAKE_BINARY_DIR}/wine-run.sh)
file(WRITE ${VELMORA_WINE} "#!/bin/sh
# Runs a Windows program of this build under Wine, in the build's own prefix.
export WINEPREFIX='${VELMORA_WINEPREFIX}' WINEDEBUG=\${WINEDEBUG:--all} WINEDLLOVERRIDES='mscoree,mshtml='
export WINEPATH='${velmora_wine_path}' QT_PLUGIN_PATH='${velmora_qt_plugins}'
# The first program to run makes the prefix; the others wait for it (tests run in parallel).
( flock 9; [ -f \"$WINEPREFIX/system.reg\" ] || '${VELMORA_WINE64}' wineboot -i ) 9>'${VELMORA_WINEPREFIX}.lock'
exec '${VELMORA_WINE64}' \"$@\"
")
file(CHMOD ${VELMORA_WINE} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
set(VELMORA_WINE_ENV env WINEPREFIX=${VELMORA_WINEPREFIX})
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_WINE})

add_test(NAME wine_prefix_start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot -i)
# "wineserver -k" fails when the server already left by itself: that is a stop too.
add_test(NAME wine_prefix_stop COMMAND ${VELMORA_WINE_ENV} sh -c "${VELMORA_WINESERVER} -k || true")
set_tests_properties(wine_prefix_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine)

# GoogleTest from the sources Debian ships, built with the cross compiler (it names its
# targets GTest::gtest and GTest::gtest_main itself).
set(VELMORA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${VELMORA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

