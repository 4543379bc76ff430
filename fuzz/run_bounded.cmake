# One bounded fuzz run: each input of LONG (inputs longer than a fuzzer ever makes, kept
# out of the corpus so they set no length for its mutations) once, then every input of the
# target's corpus, then SECONDS of fuzzing from a fixed seed. New inputs and crash files go
# to SCRATCH, emptied at the start.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/new)
file(GLOB long_inputs ${LONG}/*)
if(long_inputs)
  execute_process(COMMAND ${FUZZER} -timeout=10 -artifact_prefix=${SCRATCH}/ ${long_inputs} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the fuzzer stopped with ${status} on one of the long inputs: ${long_inputs}")
  endif()
endif()
execute_process(
  COMMAND ${FUZZER} -seed=1 -max_total_time=${SECONDS} -timeout=10 -print_final_stats=1
          -artifact_prefix=${SCRATCH}/ ${SCRATCH}/new ${CORPUS}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(GLOB findings ${SCRATCH}/crash-* ${SCRATCH}/leak-* ${SCRATCH}/timeout-* ${SCRATCH}/oom-*)
  message(FATAL_ERROR "the fuzzer stopped with ${status}; its input: ${findings}")
endif()
