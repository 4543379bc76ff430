# How the Linux build installs: the GNU folders under whatever prefix `cmake --install
# --prefix` is given (and under DESTDIR), nothing outside it, binaries stripped. Each
# component installs its own files beside its target with a relative DESTINATION, from the
# folders set here:
#   CMAKE_INSTALL_BINDIR, _LIBDIR, _INCLUDEDIR, _DATADIR, _MANDIR...  (GNUInstallDirs)
#   MORVEL_INSTALL_UDEVRULESDIR  the udev rule, lib/udev/rules.d: udev reads it there for an
#                                install into /usr; from another prefix it is to be copied
#                                into /etc/udev/rules.d
#   MORVEL_INSTALL_MODULEDIR     morvel.so and its sample section: <libdir>/lcdproc, where
#                                Debian's LCDd looks for a /usr prefix
#   MORVEL_INSTALL_PKGCONFIGDIR, _MAN1DIR, _COMPLETIONSDIR, _SHAREDIR  the rest
# `cmake --build build/linux --target uninstall` removes what the last install put in place,
# and the folders it made.

# Debian keeps libraries in lib/<multiarch> (lib/x86_64-linux-gnu...), and its loader and
# LCDd look there under /usr and /usr/local alike. GNUInstallDirs picks that folder only
# when the prefix at configure time is /usr, but the prefix comes later, from `cmake
# --install --prefix`: so the multiarch folder whatever the prefix, unless the caller chose
# a folder (-DCMAKE_INSTALL_LIBDIR=...). A tree GNUInstallDirs configured before keeps its
# plain lib/ only if someone chose it.
if(CMAKE_LIBRARY_ARCHITECTURE)
  get_property(libdir_help CACHE CMAKE_INSTALL_LIBDIR PROPERTY HELPSTRING)
  if(NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR} OR libdir_help STREQUAL "Object code libraries (lib)")
    set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH
      "Libraries, relative to the prefix: lib/<multiarch>, where Debian looks under any prefix" FORCE)
  endif()
endif()
include(GNUInstallDirs)
set(MORVEL_INSTALL_UDEVRULESDIR lib/udev/rules.d CACHE STRING
  "Where the udev rule for the boards goes, relative to the install prefix")
set(MORVEL_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/lcdproc)
set(MORVEL_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(MORVEL_INSTALL_MAN1DIR ${CMAKE_INSTALL_MANDIR}/man1)
set(MORVEL_INSTALL_COMPLETIONSDIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
set(MORVEL_INSTALL_SHAREDIR ${CMAKE_INSTALL_DATADIR}/morvel)

# The install notes first which of its folders are not there yet (install_folders.txt,
# beside CMake's install_manifest.txt), so that the uninstall removes those it made and
# leaves the others, which were there before it.
install(CODE "
  set(MORVEL_INSTALL_FOLDERS \"${CMAKE_INSTALL_BINDIR};${CMAKE_INSTALL_LIBDIR};${CMAKE_INSTALL_INCLUDEDIR};${MORVEL_INSTALL_UDEVRULESDIR};${MORVEL_INSTALL_MODULEDIR};${MORVEL_INSTALL_PKGCONFIGDIR};${MORVEL_INSTALL_MAN1DIR};${MORVEL_INSTALL_COMPLETIONSDIR};${MORVEL_INSTALL_SHAREDIR}\")
  set(MORVEL_FOLDERS_LIST \"${CMAKE_BINARY_DIR}/install_folders.txt\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/install_folders.cmake\")")

# Stripped, as the Windows binaries ship; `cmake --install` strips only when asked.
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")

# The path from the installed programs' folder to another install folder, for a path a
# program finds relative to itself.
function(morvel_path_from_bindir variable folder)
  if(IS_ABSOLUTE "${folder}")
    set(${variable} "${folder}" PARENT_SCOPE)
  else()
    file(RELATIVE_PATH relative /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${folder})
    set(${variable} "${relative}" PARENT_SCOPE)
  endif()
endfunction()

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -DFOLDERS=${CMAKE_BINARY_DIR}/install_folders.txt -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
  COMMENT "Removing the files of the last install and the folders it made"
  VERBATIM)
