# Every test this build registers has a name a person can read: a parameterised case named
# by its suite's generator, not by its index ("/3") or by GoogleTest's dump of its bytes
# ("# GetParam() = 40-byte object <...>"), and no blanks or quotes.
#   cmake -DCTEST=<ctest> -DBUILD_DIR=<build> -P check_test_names.cmake
execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD_DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N in ${BUILD_DIR}: exit ${status}\n${errors}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*" entries "${listing}")
list(LENGTH entries count)
if(count LESS 2)
  message(FATAL_ERROR "ctest -N in ${BUILD_DIR} lists ${count} tests:\n${listing}")
endif()
set(unreadable)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${entry}")
  if(name MATCHES "GetParam|TypeParam|/[0-9]+$|/[0-9]+/|[^A-Za-z0-9_./:+-]")
    string(APPEND unreadable "  ${name}\n")
  endif()
endforeach()
if(unreadable)
  message(FATAL_ERROR "tests whose names say nothing of their case (give the suite test_support::case_name):\n${unreadable}")
endif()
message(STATUS "${count} test names, each readable")
