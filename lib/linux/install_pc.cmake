# Run by `cmake --install`: writes tessel.pc for the prefix given then, under DESTDIR,
# and lists it with the installed files. Takes PC_TEMPLATE, PC_LIBDIR, PC_INCLUDEDIR and
# PC_PKGCONFIGDIR (each relative to the prefix, or absolute) and PROJECT_VERSION.
set(prefix "${CMAKE_INSTALL_PREFIX}")
foreach(folder LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${PC_${folder}}")
    set(PC_${folder}_PATH "${PC_${folder}}")
  else()
    set(PC_${folder}_PATH "\${prefix}/${PC_${folder}}")
  endif()
endforeach()
# The loader finds the library under /usr and /usr/local by itself (for /usr/local once
# ldconfig has run). From any other prefix (~/.local, /opt/...) a program built with these
# flags carries the library's folder as its runpath, and so runs without LD_LIBRARY_PATH.
set(PC_RUNPATH_FLAG "")
if(NOT prefix MATCHES "^/usr(/local)?/?$")
  set(PC_RUNPATH_FLAG " -Wl,-rpath,\${libdir}")
endif()
file(READ "${PC_TEMPLATE}" template)
string(CONFIGURE "${template}" contents @ONLY)
if(IS_ABSOLUTE "${PC_PKGCONFIGDIR}")
  set(pc_file "${PC_PKGCONFIGDIR}/tessel.pc")
else()
  set(pc_file "${prefix}/${PC_PKGCONFIGDIR}/tessel.pc")
endif()
message(STATUS "Installing: $ENV{DESTDIR}${pc_file}")
file(WRITE "$ENV{DESTDIR}${pc_file}" "${contents}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${pc_file}")
