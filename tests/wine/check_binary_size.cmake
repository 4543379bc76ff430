# Fails when a shipped binary has grown past its limit.
#   cmake -DBINARY=... -DMAX_BYTES=n -P check_binary_size.cmake
cmake_minimum_required(VERSION 3.25)
file(SIZE ${BINARY} size)
if(size GREATER MAX_BYTES)
  message(FATAL_ERROR "${BINARY} is ${size} bytes, past its limit of ${MAX_BYTES}")
endif()
message(STATUS "${BINARY}: ${size} bytes (limit ${MAX_BYTES})")
