# Renders the installed manual page with man -l as a reader would, 80 columns wide, and
# checks that groff had nothing to warn of and that the page tells the commands, the lock
# and every exit status.
#   cmake -DPAGE=... -P check_manual.cmake
execute_process(COMMAND env MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -l ${PAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man -l ${PAGE}: exit ${status}\n${warnings}")
endif()
# man pipes through a pager only to a terminal; strip any overstrike it left.
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" page "${page}")
foreach(wanted
    "^MORVEL-LCD\\(1\\)"
    "\nNAME\n +morvel-lcd +- +put +text +on +the +character +panel +of +a +USB-IO +board\n"
    "\nSYNOPSIS\n"
    "\n +feed +Show +standard +input"
    "\n +list +The +supported +boards +found"
    "\n +charmap[ \n]+Every +code +of +the +panel's +character +ROM"
    "--wait=SECONDS"
    "\nONE PROGRAM AT A TIME\n"
    "\nEXIT STATUS\n +0 +Shown\\.\n+ +1 +No +board +found"
    "\n +4 +The +board +is +in +use +by +another +program"
    "morvel-lcd feed\n")
  if(NOT page MATCHES "${wanted}")
    message(FATAL_ERROR "the rendered page lacks ${wanted}:\n${page}")
  endif()
endforeach()
message(STATUS "${page}")
