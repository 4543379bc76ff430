# Runs morvel-lcd init and clock under MOCKED_BOARD and checks that the panel shows the
# local date (yyyy/MM/dd) and time (HH:mm:ss) of a moment within the run, in the zone TZ
# names for this process and its children.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(panel_file ${WORK_DIR}/panel.txt)
string(TIMESTAMP before "%Y/%m/%d %H:%M:%S")
execute_process(
  COMMAND ${MOCKED_BOARD} --panel ${panel_file} -- sh -c "\"$0\" init && \"$0\" clock" ${LCD}
  RESULT_VARIABLE status)
string(TIMESTAMP after "%Y/%m/%d %H:%M:%S")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "morvel-lcd clock: exit ${status}")
endif()

file(STRINGS ${panel_file} lines ENCODING UTF-8 REGEX "^line[01]: ")
list(GET lines 0 line0)
list(GET lines 1 line1)
# The date's trailing space, then the blanks to column 16.
if(NOT line0 MATCHES "^line0: ([0-9][0-9][0-9][0-9]/[0-9][0-9]/[0-9][0-9])      $")
  message(FATAL_ERROR "line 0 is not a date and its trailing space: '${line0}'")
endif()
set(date ${CMAKE_MATCH_1})
if(NOT line1 MATCHES "^line1: ([0-9][0-9]:[0-9][0-9]:[0-9][0-9])        $")
  message(FATAL_ERROR "line 1 is not a time: '${line1}'")
endif()
set(shown "${date} ${CMAKE_MATCH_1}")
if(shown STRLESS before OR shown STRGREATER after)
  message(FATAL_ERROR "the panel shows ${shown}, outside ${before} .. ${after} in $ENV{TZ}")
endif()
message(STATUS "the panel shows ${shown} (${before} .. ${after} in $ENV{TZ})")
