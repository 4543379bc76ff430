#!/bin/sh
# The library, the tool and LCDd's driver bring no C++ runtime, on any architecture: none of
# their packages depends on libstdc++6 or libgcc-s1. (The Python module is C++ by its
# binding, and keeps it.)   depends_on_no_cxx_runtime.sh PACKAGE_DIR ARCH
set -u
dir=$1 arch=$2
status=0
for package in libtessel1 morvel-lcd lcdproc-morvel; do
  deb=$(ls "$dir/${package}"_*_"$arch".deb) || exit 1
  depends=$(dpkg-deb -f "$deb" Depends) || exit 1
  case $depends in
    *libstdc++*|*libgcc-s*) echo "$package depends on $depends"; status=1 ;;
  esac
done
exit $status
