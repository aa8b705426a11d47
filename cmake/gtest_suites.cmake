# Lists the test suites of a GoogleTest program and writes the CTest file
# that runs each suite as one test (`--gtest_filter=Suite.*`). Run after
# the program is linked:
#   cmake -D PROGRAM=<exe> -D CTEST_FILE=<file> -D TIMEOUT=<s> -D WORKDIR=<dir> -P gtest_suites.cmake
# A suite is one process rather than one a test: the programs that link the
# whole imaging library spend a third of a second loading it, which, paid
# once a test, cost more than the tests themselves. A suite's time-out is
# TIMEOUT for each of its tests, at most five times TIMEOUT. Suites named
# Interop* compare against outside tools and get the label "interop",
# suites named X11* need an X server and get the label "x11".
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(line MATCHES "^  [A-Za-z0-9_/]" AND NOT suite STREQUAL "")
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()
set(out "")
foreach(suite IN LISTS suites)
  math(EXPR timeout "${TIMEOUT} * ${count_${suite}}")
  math(EXPR most "${TIMEOUT} * 5")
  if(timeout GREATER most)
    set(timeout ${most})
  endif()
  set(labels "")
  if(suite MATCHES "(^|/)Interop")
    set(labels LABELS interop)
  elseif(suite MATCHES "(^|/)X11")
    set(labels LABELS x11)
  endif()
  string(APPEND out
         "add_test([=[${suite}]=] \"${PROGRAM}\" [=[--gtest_filter=${suite}.*]=])\n"
         "set_tests_properties([=[${suite}]=] PROPERTIES WORKING_DIRECTORY \"${WORKDIR}\" TIMEOUT ${timeout} ${labels})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${out}")
