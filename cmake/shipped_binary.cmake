# The shipped Windows binaries carry no more than their job needs: optimised for size, each
# function and datum in its own section so the linker drops what nothing reaches, no
# exception tables or type information (nothing throws and nothing asks a type), no guard
# around local statics (one thread), no symbols.
set(shipped_compile_options
  -Os -ffunction-sections -fdata-sections
  -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables)
set(shipped_link_options -Wl,--gc-sections -s)

# The Linux build that installs is built the same way (not the sanitizer, fuzz or benchmark
# builds); its binaries keep their symbols in the build tree and are stripped on install.
if(WIN32 OR (MORVEL_LINUX AND NOT MORVEL_SANITIZE AND NOT MORVEL_FUZZ))
  set(morvel_built_for_size ON)
else()
  set(morvel_built_for_size OFF)
endif()

# Objects that end up in a shipped binary; test programs may link them as well.
function(morvel_shipped_objects target)
  if(morvel_built_for_size)
    target_compile_options(${target} PRIVATE ${shipped_compile_options})
  endif()
endfunction()

# libtessel.so or a program that cmake --install puts in place on Linux.
function(morvel_linux_shipped target)
  morvel_shipped_objects(${target})
  if(morvel_built_for_size)
    # The C++ runtime, libm and libgcc_s, which g++ links to every program, are kept only
    # when a symbol of theirs is used: these binaries use none. On 32-bit ARM the compiler
    # calls libgcc's helpers for division (__aeabi_uldivmod): from the static libgcc they
    # are the binary's own, a few hundred bytes, rather than libgcc_s's.
    target_link_options(${target} PRIVATE -Wl,--gc-sections -Wl,--as-needed -static-libgcc)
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
