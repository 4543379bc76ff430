#!/bin/sh
# The morvel package installed into a clean venv with Debian's own build tools, then its
# pytest run over the emulated boards (python/tests). Exit 5 from pytest (no test ran)
# fails like any other.
#   check_package.sh <source dir> <work dir> <build dir>
set -eu
source="$1"
work="$2"
build="$3"
rm -rf "$work"
mkdir -p "$work"
/usr/bin/python3 -m venv --system-site-packages "$work/venv"
MORVEL_TESSEL_LIBDIR="$build" "$work/venv/bin/pip" install --no-build-isolation --no-index --quiet "$source/python"
cd "$work"
code=0
MOCKED_BOARD="$build/mocked-board" MORVEL_LCD="$build/morvel-lcd" \
  "$work/venv/bin/python" -m pytest -p no:cacheprovider -q "$source/python/tests" || code=$?
if [ "$code" -eq 5 ]; then
  echo "FAILED: pytest collected no test"
fi
exit "$code"
