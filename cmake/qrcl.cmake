# qrcl_library(<target> DEPS <targets...>)
# One static library per source folder: every .cpp of the folder and of its
# subfolders (one per format family or concern) belongs to it, so adding a
# file never needs an edit here.
# EXCLUDE names subfolders whose files belong to another target.
function(qrcl_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Every test is stopped after this many seconds, so that a broken limit
# fails fast instead of running (or growing) on. The slowest tests (whole
# galleries on one and on eight threads, every format against the reference
# decoders) take about 11 s on 8 cores beside the rest of the suite; on two
# cores, or a loaded machine, they need several times that.
set(QRCL_TEST_TIMEOUT 180 CACHE STRING "Seconds after which CTest stops a test")

# qrcl_test_folder(<name> <folder> DEPS <targets...> [HEADERS <headers...>])
# One GoogleTest program per test folder, made of every *_test.cpp in it and
# in its subfolders. GoogleTest, the standard headers the tests use most and
# the HEADERS (the project's headers most of the folder's tests include) are
# precompiled once for the program: they are most of what a test file's
# compiler reads, and the tests are two thirds of the build.
function(qrcl_test_folder name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;HEADERS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*_test.cpp ${folder}/*_support.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QRCL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    QRCL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(quoted "")
  foreach(header ${ARG_HEADERS})
    list(APPEND quoted "\"${header}\"")
  endforeach()
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <algorithm> <cstdint> <cstring> <filesystem>
                            <functional> <map> <memory> <string> <vector> ${quoted})
  # CTest runs each suite of the program as one test (cmake/gtest_suites.cmake
  # lists them once the program is linked), with a time-out so that a broken
  # limit fails fast; suites named Interop* get the label "interop".
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${name}> -D CTEST_FILE=${ctest_file}
            -D TIMEOUT=${QRCL_TEST_TIMEOUT} -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/gtest_suites.cmake
    BYPRODUCTS ${ctest_file} VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${ctest_file})
endfunction()
