# Runs lcd-replay on INPUT (as its argument, or on standard input with USE_STDIN) and checks
# either that it succeeds printing exactly EXPECTED_OUTPUT's contents, or that it fails
# with EXPECTED_ERROR in its error output and nothing on standard output.
if(USE_STDIN)
  execute_process(COMMAND ${TOOL} INPUT_FILE ${INPUT}
    OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE result)
else()
  execute_process(COMMAND ${TOOL} ${INPUT}
    OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE result)
endif()

if(DEFINED EXPECTED_OUTPUT)
  file(READ ${EXPECTED_OUTPUT} expected)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "exit ${result}, expected 0; error output:\n${error}")
  endif()
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "output differs.\n--- got:\n${output}--- expected:\n${expected}")
  endif()
else()
  if(result EQUAL 0)
    message(FATAL_ERROR "exit 0, expected a failure")
  endif()
  string(FIND "${error}" "${EXPECTED_ERROR}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "error output lacks \"${EXPECTED_ERROR}\":\n${error}")
  endif()
  if(NOT output STREQUAL "")
    message(FATAL_ERROR "expected no output, got:\n${output}")
  endif()
endif()
