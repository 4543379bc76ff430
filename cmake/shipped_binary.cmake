# The shipped Windows binaries carry no more than their job needs: optimised for size, each
# function and datum in its own section so the linker drops what nothing reaches, no
# exception tables or type information (nothing throws and nothing asks a type), no guard
# around local statics (one thread), no symbols.
set(shipped_compile_options
  -Os -ffunction-sections -fdata-sections
  -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables)
set(shipped_link_options -Wl,--gc-sections -s)

# Objects that end up in a shipped binary; test programs may link them as well.
function(morvel_shipped_objects target)
  if(WIN32)
    target_compile_options(${target} PRIVATE ${shipped_compile_options})
  endif()
endfunction()

# A binary that goes out to users, and the most bytes it may take (a test holds it there).
function(morvel_shipped_binary target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "MAX_BYTES" "")
  morvel_shipped_objects(${target})
  if(WIN32)
    target_link_options(${target} PRIVATE ${shipped_link_options})
  endif()
  set_target_properties(${target} PROPERTIES MORVEL_MAX_BYTES ${arg_MAX_BYTES})
  set_property(GLOBAL APPEND PROPERTY MORVEL_SHIPPED_BINARIES ${target})
endfunction()
