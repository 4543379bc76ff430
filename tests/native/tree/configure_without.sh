#!/usr/bin/env bash
# The core preset configures where pkg-config finds neither hidapi nor umockdev, and in the
# same place the native preset, which needs them, does not (so the place really hides them).
#   configure_without.sh <source> <work folder>
set -uo pipefail
source="$1"
work="$2"
rm -rf "$work" && mkdir -p "$work/no-pkgconfig" || exit 1
without() {
  env PKG_CONFIG_LIBDIR="$work/no-pkgconfig" PKG_CONFIG_PATH= cmake -S "$source" --preset "$1" -B "$work/$1" \
    >"$work/$1.log" 2>&1
}
if ! without core; then
  cat "$work/core.log"
  echo "FAILED: the core preset needs what pkg-config finds"
  exit 1
fi
# The cache's settings, not the comments that describe them.
if grep -v '^//' "$work/core/CMakeCache.txt" | grep -qi 'hidapi\|umockdev'; then
  grep -v '^//' "$work/core/CMakeCache.txt" | grep -i 'hidapi\|umockdev'
  echo "FAILED: the core preset looked for hidapi or umockdev"
  exit 1
fi
if without native; then
  echo "FAILED: the native preset configured without hidapi: the check hides nothing"
  exit 1
fi
grep -q "hidapi-hidraw.*not found" "$work/native.log" || {
  cat "$work/native.log"
  echo "FAILED: the native preset failed for another reason than hidapi"
  exit 1
}
rm -rf "$work"
echo "ok: core configures without hidapi and umockdev; native does not"
