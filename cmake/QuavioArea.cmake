# quavio_area(<target> SOURCES <file names>... [DEPS <targets>...])
# Builds the named .cpp files of the current folder into one static library with the folder as
# its include path. Every source is named, so a file missing from a list fails the link rather
# than leaving a target quietly without it. An area without sources is an interface target.
function(quavio_area target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quavio_area(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} Threads::Threads)
  endif()
endfunction()

# quavio_tests(<area> <libraries>...)
# One GoogleTest executable per test folder, every .cpp in it, registered with CTest (a glob on
# purpose: a test file left out of a list would pass unseen, where a missing source fails).
function(quavio_tests area)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
  if(NOT sources)
    return()
  endif()
  # Every test program runs under ja_JP.UTF-8 whatever the caller's locale (TestLocale.cpp).
  add_executable(${area}_tests ${sources} ${CMAKE_CURRENT_SOURCE_DIR}/TestLocale.cpp)
  # A test folder with its own main.cpp (e.g. one that needs a QApplication) skips gtest_main.
  set(test_main GTest::gtest_main)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/main.cpp)
    set(test_main "")
  endif()
  target_link_libraries(${area}_tests PRIVATE ${ARGN} GTest::gtest ${test_main} GTest::gmock)
  target_compile_definitions(${area}_tests PRIVATE
    QUAVIO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${area}/data"
    QUAVIO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${area}_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()
