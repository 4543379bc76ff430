# Runs a test program through the emulator with TZ set to the whole-hour zone whose local
# hour is 20 now, whatever the hour of the day: the program's clock is then past noon,
# where its 24-hour form differs from the 12-hour one.
#   cmake -DEMULATOR=<wine-run> -DPROGRAM=<test.exe> "-DARGS=<arg>;..." -P run_past_noon.cmake
string(TIMESTAMP utc_hour "%H" UTC)
math(EXPR east "(20 - ${utc_hour} + 24) % 24")
if(east GREATER 12)
  math(EXPR east "${east} - 24")
endif()
# A POSIX zone's offset is the hours west of Greenwich.
math(EXPR west "0 - ${east}")
set(ENV{TZ} "MVL${west}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} in zone $ENV{TZ}: exit ${result}")
endif()
