# The uninstall target's script, as the ordinary user who installed: every installed file
# under STAGING goes.
set(ENV{DESTDIR} ${STAGING})
execute_process(COMMAND ${AS_ORDINARY_USER} ${CMAKE_COMMAND} -DMANIFEST=${BUILD_DIR}/install_manifest.txt
    -P ${UNINSTALL_SCRIPT}
  RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "uninstall failed: ${status}")
endif()
file(GLOB_RECURSE left LIST_DIRECTORIES false ${STAGING}${PREFIX}/*)
if(left)
  message(FATAL_ERROR "left after uninstall: ${left}")
endif()
