# Test programs: each declared once and registered for the build it is made in.
#
# Natively every GoogleTest case becomes a ctest test (gtest_discover_tests). In a cross
# build the program runs through CMAKE_CROSSCOMPILING_EMULATOR (scripts/wine-run), one
# ctest test per registration, inside the wine_session fixture: the prefix's wineserver
# and its helper processes are started once before the first Wine test and ended after
# the last, so no test pays for them or hands them its output pipe.
#
#   morvel_add_test(<target> SOURCES <file>... [LIBRARIES <lib>...] [OWN_MAIN]
#                   [ARGS <arg>...] [ENVIRONMENT <var=value>...] [DESKTOP] [TIMEOUT <s>])
#     Declares the program and registers all of it under its own name.
#
#   morvel_add_test_program(<target> SOURCES <file>... [LIBRARIES <lib>...] [OWN_MAIN])
#     Declares a program only; register it with morvel_register_test.
#
#   morvel_register_test(<name> PROGRAM <target> [FILTER <gtest filter>] [ARGS <arg>...]
#                        [ENVIRONMENT <var=value>...] [DESKTOP] [TIMEOUT <s>])
#     Registers (a part of) a declared program. Natively the cases get "<name>." in
#     front of their names unless <name> is the program's own.
#
# OWN_MAIN: the program has its own main(), for arguments of its own (ARGS come before
# GoogleTest's). DESKTOP: the program shows windows, so it runs alone in the Wine
# desktop (the wine_desktop lock).
#
#   morvel_runs_under_wine(<test>...)
#     For a test added otherwise that starts Wine programs itself: it joins the session.
include_guard(GLOBAL)

include(GoogleTest)

if(CMAKE_CROSSCOMPILING)
  # Debian's GoogleTest sources, built by the cross compiler at a low optimisation level:
  # it compiles in half the time and no test needs it fast.
  if(NOT TARGET gtest)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    target_compile_options(gtest PRIVATE -O1)
    target_compile_options(gtest_main PRIVATE -O1)
  endif()
else()
  find_package(GTest REQUIRED)
endif()

function(morvel_add_test_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_MAIN" "" "SOURCES;LIBRARIES")
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "morvel_add_test_program(${target}): no SOURCES")
  endif()
  add_executable(${target} ${arg_SOURCES})
  # tests/support: the shared fixtures and the case names of parameterised suites.
  target_link_libraries(${target} PRIVATE test_support)
  if(arg_OWN_MAIN)
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} GTest::gtest)
  else()
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} GTest::gtest_main)
  endif()
endfunction()

function(morvel_add_test target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_MAIN;DESKTOP" "TIMEOUT" "SOURCES;LIBRARIES;ARGS;ENVIRONMENT")
  set(own_main)
  if(arg_OWN_MAIN)
    set(own_main OWN_MAIN)
  endif()
  morvel_add_test_program(${target} SOURCES ${arg_SOURCES} LIBRARIES ${arg_LIBRARIES} ${own_main})
  set(run)
  if(arg_DESKTOP)
    list(APPEND run DESKTOP)
  endif()
  if(arg_TIMEOUT)
    list(APPEND run TIMEOUT ${arg_TIMEOUT})
  endif()
  if(arg_ARGS)
    list(APPEND run ARGS ${arg_ARGS})
  endif()
  if(arg_ENVIRONMENT)
    list(APPEND run ENVIRONMENT ${arg_ENVIRONMENT})
  endif()
  morvel_register_test(${target} PROGRAM ${target} ${run})
endfunction()

function(morvel_register_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "DESKTOP" "PROGRAM;FILTER;TIMEOUT" "ARGS;ENVIRONMENT")
  if(NOT TARGET "${arg_PROGRAM}")
    message(FATAL_ERROR "morvel_register_test(${name}): PROGRAM ${arg_PROGRAM} is not a declared test program")
  endif()
  set(properties)
  if(arg_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  if(arg_DESKTOP)
    list(APPEND properties RESOURCE_LOCK wine_desktop)
  endif()
  if(arg_TIMEOUT)
    list(APPEND properties TIMEOUT ${arg_TIMEOUT})
  endif()

  if(CMAKE_CROSSCOMPILING)
    set(filter)
    if(arg_FILTER)
      set(filter "--gtest_filter=${arg_FILTER}")
    endif()
    # A target as the command runs through the cross-compiling emulator.
    add_test(NAME ${name} COMMAND ${arg_PROGRAM} ${arg_ARGS} ${filter})
    if(properties)
      set_tests_properties(${name} PROPERTIES ${properties})
    endif()
    morvel_runs_under_wine(${name})
  else()
    set(prefix)
    if(NOT name STREQUAL arg_PROGRAM)
      set(prefix TEST_PREFIX "${name}.")
    endif()
    set(filter)
    if(arg_FILTER)
      set(filter TEST_FILTER "${arg_FILTER}")
    endif()
    set(properties_option)
    if(properties)
      set(properties_option PROPERTIES ${properties})
    endif()
    # A parameterised case is named by its suite's name generator (test_support::case_name);
    # without NO_PRETTY_VALUES CMake would append GoogleTest's print of the parameter.
    gtest_discover_tests(${arg_PROGRAM} ${prefix} ${filter} EXTRA_ARGS ${arg_ARGS} ${properties_option}
                         NO_PRETTY_VALUES TEST_LIST ${name}_TESTS)
  endif()
endfunction()

# Tests that start Wine programs themselves (a script around one, say) join the session.
function(morvel_runs_under_wine)
  _morvel_wine_session()
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine_session)
endfunction()

# The fixture every Wine test requires, added with the first of them.
function(_morvel_wine_session)
  get_property(added GLOBAL PROPERTY morvel_wine_session_added)
  if(added)
    return()
  endif()
  set_property(GLOBAL PROPERTY morvel_wine_session_added TRUE)
  set(session ${PROJECT_SOURCE_DIR}/scripts/wine-session)
  add_test(NAME wine_session.start COMMAND ${session} start ${MORVEL_WINE_ARCH})
  add_test(NAME wine_session.stop COMMAND ${session} stop ${MORVEL_WINE_ARCH})
  set_tests_properties(wine_session.start PROPERTIES FIXTURES_SETUP wine_session TIMEOUT 120)
  set_tests_properties(wine_session.stop PROPERTIES FIXTURES_CLEANUP wine_session)
endfunction()
