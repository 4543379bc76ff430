# One bounded fuzz run: every input of the target's corpus first, then SECONDS of fuzzing
# from a fixed seed. New inputs and crash files go to SCRATCH, emptied at the start.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/new)
execute_process(
  COMMAND ${FUZZER} -seed=1 -max_total_time=${SECONDS} -timeout=10 -print_final_stats=1
          -artifact_prefix=${SCRATCH}/ ${SCRATCH}/new ${CORPUS}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(GLOB findings ${SCRATCH}/crash-* ${SCRATCH}/leak-* ${SCRATCH}/timeout-* ${SCRATCH}/oom-*)
  message(FATAL_ERROR "the fuzzer stopped with ${status}; its input: ${findings}")
endif()
