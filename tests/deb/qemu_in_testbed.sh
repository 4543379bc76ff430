#!/bin/sh
# Runs a program of a foreign root under qemu-user inside mocked-board's testbed:
#   qemu_in_testbed.sh ROOT QEMU PRELOAD PROGRAM [ARGUMENT...]
# qemu's library prefix (-L) becomes the guest's "/", and libudev walks sysfs relative to
# the "/" it opened, then checks that what it reached is sysfs; umockdev's preload answers
# both only for paths inside its own testbed folder. So the prefix is the testbed folder
# itself, which holds the mocked sys/ and dev/, with the root's own folders linked in
# beside them. PRELOAD is the root's umockdev preload, loaded by the guest's loader.
set -eu
root=$1 qemu=$2 preload=$3
shift 3
for folder in "$root"/*; do
  [ -e "$UMOCKDEV_DIR/${folder##*/}" ] || ln -s "$folder" "$UMOCKDEV_DIR/${folder##*/}"
done
LD_PRELOAD=$preload exec "$qemu" -L "$UMOCKDEV_DIR" "$@"
