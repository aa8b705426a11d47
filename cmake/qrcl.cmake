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

# The test files of a program are compiled together, sixteen to a unit:
# GoogleTest, the standard headers and the project's headers they share, and
# the code the compiler makes for them, are then made once per sixteen files
# instead of once per file, and the test code itself is compiled without
# optimisation (it runs once; the libraries it tests keep theirs). Together
# this took the test files from about 50 to about 6 CPU-minutes of a clean
# build. Each test file therefore keeps its names in a namespace named after
# the file (the layout tests check it), so that helpers of the same name in
# two files never meet. QRCL_UNITY_TESTS=OFF compiles each file alone, which
# shows a test file that leans on another's includes.
option(QRCL_UNITY_TESTS "Compile the test files of a program together, sixteen to a unit" ON)

# qrcl_test_folder(<name> <folder> DEPS <targets...>)
# One GoogleTest program per test folder, made of every *_test.cpp in it and
# in its subfolders.
function(qrcl_test_folder name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*_test.cpp ${folder}/*_support.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${QRCL_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE 16)
  target_compile_options(${name} PRIVATE -O0)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QRCL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    QRCL_BINARY_DIR="${PROJECT_BINARY_DIR}")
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
