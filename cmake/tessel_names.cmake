# The names tessel.dll exports and its callers import, for the target: on x86 the stdcall
# decoration (_uio_find@16), on x64, which has one calling convention and no decoration,
# the plain names (uio_find), as GetProcAddress and ctypes look them up.
#   tessel_export_names(<variable> <function>...)
# TESSEL_NAME_PREFIX and TESSEL_NAME_SUFFIX are what goes around a function's name.
set(TESSEL_FUNCTIONS uio_find uio_getdevs uio_seldev uio_free uio_out uio_inp)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(TESSEL_NAME_PREFIX "")
  set(TESSEL_NAME_SUFFIX "")
else()
  set(TESSEL_NAME_PREFIX "_")
  set(TESSEL_NAME_SUFFIX "@16")
endif()

function(tessel_export_names variable)
  list(TRANSFORM ARGN PREPEND "${TESSEL_NAME_PREFIX}" OUTPUT_VARIABLE names)
  list(TRANSFORM names APPEND "${TESSEL_NAME_SUFFIX}")
  set(${variable} ${names} PARENT_SCOPE)
endfunction()
