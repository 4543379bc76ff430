#!/bin/sh
# The README's Python section as a new user follows it: a fresh clone of the committed
# tree, its install line in a clean venv, and its example run as written on an emulated
# board, which must then show what the example wrote. The clone has no build tree: the
# library comes from this build (MORVEL_TESSEL_LIBDIR) and is found through the rpath.
#   check_fresh_clone.sh <source dir> <work dir> <build dir>
set -eu
source="$1"
work="$2"
build="$3"
rm -rf "$work"
mkdir -p "$work"
git clone --quiet --no-hardlinks "$source" "$work/morvel"
cd "$work"
# The install line, from the README itself.
install="$(sed -n '/^### Python/,/^##/p' morvel/README.md | grep -m1 'python3 -m venv')"
[ -n "$install" ] || { echo "FAILED: the README's Python section has no install line"; exit 1; }
install="$(printf '%s' "$install" | sed 's|python3 -m venv|/usr/bin/python3 -m venv|; s|\./python|morvel/python|')"
MORVEL_TESSEL_LIBDIR="$build" sh -ec "$install --no-index --quiet"
# The example, the first python block of the section.
sed -n '/^### Python/,/^##/p' morvel/README.md | awk '/^```python$/ { on = 1; next } /^```$/ { if (on) exit } on' >example.py
[ -s example.py ] || { echo "FAILED: the README's Python section has no example"; exit 1; }
env -u LD_LIBRARY_PATH "$build/mocked-board" --panel panel -- v/bin/python example.py
cat panel
