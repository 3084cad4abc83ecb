# Every test: a hang fails within minutes, not after ctest's default 25 minutes; a test
# program that exits with 77 has skipped and shows as skipped, not as passed.
set(VELMORA_TEST_TIMEOUT 300 CACHE STRING "Seconds a test may run before it fails")
set(VELMORA_SKIP_CODE 77)

if(CMAKE_CROSSCOMPILING AND WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WineTesting.cmake)
else()
  find_package(GTest REQUIRED)
endif()

# One line per test: velmora_gtest(name SOURCES a.cpp b.cpp LIBS lib...)
function(velmora_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${VELMORA_TEST_TIMEOUT} SKIP_RETURN_CODE ${VELMORA_SKIP_CODE})
  if(CMAKE_CROSSCOMPILING AND WIN32)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endfunction()

# Qt Test programs run without a display.
function(velmora_qtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
  target_compile_definitions(${name} PRIVATE VELMORA_SKIP_CODE=${VELMORA_SKIP_CODE})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                       TIMEOUT ${VELMORA_TEST_TIMEOUT} SKIP_RETURN_CODE ${VELMORA_SKIP_CODE})
  if(CMAKE_CROSSCOMPILING AND WIN32)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endfunction()
