# How the Linux build installs: the GNU folders under whatever prefix `cmake --install
# --prefix` is given (and under DESTDIR), nothing outside it, binaries stripped. Each
# component installs its own files beside its target with a relative DESTINATION, from the
# folders set here:
#   CMAKE_INSTALL_BINDIR, _LIBDIR, _INCLUDEDIR, _DATADIR, _MANDIR...  (GNUInstallDirs)
#   MORVEL_INSTALL_UDEVRULESDIR  the udev rule, lib/udev/rules.d: udev reads it there for an
#                                install into /usr; from another prefix it is to be copied
#                                into /etc/udev/rules.d
# `cmake --build build/linux --target uninstall` removes what the last install put in place.
include(GNUInstallDirs)
set(MORVEL_INSTALL_UDEVRULESDIR lib/udev/rules.d CACHE STRING
  "Where the udev rule for the boards goes, relative to the install prefix")

# Stripped, as the Windows binaries ship; `cmake --install` strips only when asked.
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")

# The path from the installed programs' folder to another install folder, for a runpath
# or a path a program finds relative to itself.
function(morvel_path_from_bindir variable folder)
  if(IS_ABSOLUTE "${folder}")
    set(${variable} "${folder}" PARENT_SCOPE)
  else()
    file(RELATIVE_PATH relative /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${folder})
    set(${variable} "${relative}" PARENT_SCOPE)
  endif()
endfunction()

# A program installed into CMAKE_INSTALL_BINDIR that finds libtessel.so.1 relative to
# itself, so the install works from any prefix, and in the build tree beside itself. One
# runpath serves both places: when the two differ, CMake writes the install one over the
# build one and pads the build one with empty entries, which make the loader search the
# current folder.
function(morvel_installed_program target)
  morvel_path_from_bindir(to_libdir ${CMAKE_INSTALL_LIBDIR})
  if(NOT IS_ABSOLUTE "${to_libdir}")
    set(to_libdir "$ORIGIN/${to_libdir}")
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${to_libdir}:$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
  COMMENT "Removing the files of the last install"
  VERBATIM)
