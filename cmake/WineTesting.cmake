# Windows test programs of the mingw-w64 build run under Wine, in a prefix of their own inside
# the build folder. The fixture "wine" makes the prefix once before the first test (making it
# from two tests at once would race) and stops its wineserver after the last, so nothing is
# left running when ctest ends.
set(VELMORA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(VELMORA_WINE_ENV env WINEPREFIX=${VELMORA_WINEPREFIX} WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_WINE_ENV} /usr/lib/wine/wine64)

add_test(NAME wine_prefix_start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot -i)
# "wineserver -k" fails when the server already left by itself: that is a stop too.
add_test(NAME wine_prefix_stop COMMAND ${VELMORA_WINE_ENV} sh -c "/usr/lib/wine/wineserver -k || true")
set_tests_properties(wine_prefix_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine)

# GoogleTest from the sources Debian ships, built with the cross compiler (it names its
# targets GTest::gtest and GTest::gtest_main itself).
set(VELMORA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${VELMORA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
