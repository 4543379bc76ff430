# What the install tests share. Takes BUILD_DIR and AS_ORDINARY_USER.
#
# install_as_user(PREFIX [DESTDIR folder] [OWNED folder...])
#   `cmake --install BUILD_DIR --prefix PREFIX` as an ordinary user, under DESTDIR when given
#   (else none), after making the OWNED folders and the lists the install writes in the build
#   tree (install_manifest.txt, install_folders.txt) that user's.
# uninstall_as_user([DESTDIR folder])
#   the uninstall target's script over those lists, as the same user.
# expect_runpath(BINARY RUNPATH)
#   fails unless BINARY's runpath is exactly RUNPATH.
set(install_lists ${BUILD_DIR}/install_manifest.txt ${BUILD_DIR}/install_folders.txt)
set(uninstall_script ${CMAKE_CURRENT_LIST_DIR}/../../../cmake/uninstall.cmake)

function(install_as_user prefix)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESTDIR" "OWNED")
  foreach(list IN LISTS install_lists)
    file(TOUCH ${list})
  endforeach()
  execute_process(COMMAND ${AS_ORDINARY_USER} --owner ${arg_OWNED} ${install_lists} COMMAND_ERROR_IS_FATAL ANY)
  set(ENV{DESTDIR} "${arg_DESTDIR}")
  # The effective user alone is the ordinary one: cmake checks each file with access(),
  # which asks as the real user, and a mode-700 checkout must still be read.
  execute_process(COMMAND ${AS_ORDINARY_USER} --writes ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  message("${output}${errors}")
  if(status)
    message(FATAL_ERROR "cmake --install --prefix ${prefix} as an ordinary user failed: ${status}")
  endif()
endfunction()

function(uninstall_as_user)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "DESTDIR" "")
  set(ENV{DESTDIR} "${arg_DESTDIR}")
  execute_process(COMMAND ${AS_ORDINARY_USER} --writes ${CMAKE_COMMAND}
      -DMANIFEST=${BUILD_DIR}/install_manifest.txt -DFOLDERS=${BUILD_DIR}/install_folders.txt
      -P ${uninstall_script}
    RESULT_VARIABLE status)
  if(status)
    message(FATAL_ERROR "uninstall failed: ${status}")
  endif()
endfunction()

function(expect_runpath binary expected)
  execute_process(COMMAND readelf -d -W ${binary} OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
  set(runpath "")
  if(dynamic MATCHES "\\((RUNPATH|RPATH)\\)[^\n]*\\[([^]\n]*)\\]")
    set(runpath "${CMAKE_MATCH_2}")
  endif()
  if(NOT runpath STREQUAL expected)
    message(FATAL_ERROR "${binary} has the runpath '${runpath}', expected '${expected}'")
  endif()
endfunction()
