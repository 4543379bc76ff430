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

# The export lists the linkers and dlltool read, written from TESSEL_FUNCTIONS into
# <build>/tessel_names/, rewritten only when they change:
#   tessel.def         x86: the decorated names exported as _uio_find@16 = uio_find@16
#   tessel_import.def  x86: the import library's names, leading underscore included
#   tessel_x64.def     x64: the plain names, for the export table and the import library
#   tessel.map         Linux: the version script that lets only the six leave libtessel.so
set(TESSEL_NAMES_DIR ${CMAKE_BINARY_DIR}/tessel_names)
set(tessel_def_lines "")
set(tessel_import_lines "")
set(tessel_x64_lines "")
set(tessel_map_lines "")
foreach(function IN LISTS TESSEL_FUNCTIONS)
  string(APPEND tessel_def_lines "    _${function}@16 = ${function}@16\n")
  string(APPEND tessel_import_lines "    ${function}@16 == _${function}@16\n")
  string(APPEND tessel_x64_lines "    ${function}\n")
  string(APPEND tessel_map_lines "    ${function};\n")
endforeach()
file(CONFIGURE OUTPUT ${TESSEL_NAMES_DIR}/tessel.def
  CONTENT "LIBRARY tessel.dll\nEXPORTS\n${tessel_def_lines}")
file(CONFIGURE OUTPUT ${TESSEL_NAMES_DIR}/tessel_import.def
  CONTENT "LIBRARY tessel.dll\nEXPORTS\n${tessel_import_lines}")
file(CONFIGURE OUTPUT ${TESSEL_NAMES_DIR}/tessel_x64.def
  CONTENT "LIBRARY tessel.dll\nEXPORTS\n${tessel_x64_lines}")
file(CONFIGURE OUTPUT ${TESSEL_NAMES_DIR}/tessel.map
  CONTENT "{\n  global:\n${tessel_map_lines}  local:\n    *;\n};\n")
