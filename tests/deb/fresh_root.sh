#!/usr/bin/env bash
# The amd64 packages in a fresh Debian 12 root (scripts/debian-root), as a user installs them:
#   fresh_root.sh PACKAGES MOCKED_BOARD WORK VERSION
# apt-get resolves every dependency from Debian's archive; morvel-lcd runs and its manual
# page shows; python3-morvel drives the panel; LCDd, set up from its own /etc/LCDd.conf as lcdproc-morvel's README.Debian
# says, loads morvel.so from Debian's driver folder and shows lcdproc's screen on a mocked
# board (MOCKED_BOARD, run from outside the root with its testbed folder bound in at the
# same path); then apt-get remove and purge leave nothing of the packages behind.
# Runs as root, in a mount namespace of its own (and a network one for LCDd's port).
set -euo pipefail
packages=$1 mocked_board=$2 work=$3 version=$4
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh_root.sh: needs root (a chroot and mounts)" >&2
  exit 77
fi
if [ -z "${MORVEL_IN_NAMESPACE:-}" ]; then
  MORVEL_IN_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi

export LC_ALL=C.UTF-8
fail() { echo "FAILED: $*" >&2; exit 1; }
tarball=$("$src/scripts/debian-root")
apt_cache=$(dirname "$tarball")/apt-archives-$(dpkg --print-architecture)
rm -rf --one-file-system "$work"
mkdir -p "$work/root" "$apt_cache/partial"
root=$work/root
tar -C "$root" -xf "$tarball"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

mount --rbind /dev "$root/dev"
mount -t proc proc "$root/proc"
# apt's downloads kept across runs; the resolver's answer is the archive's all the same.
mount --bind "$apt_cache" "$root/var/cache/apt/archives"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# No service starts inside the root (lcdproc's postinst would start LCDd).
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
export DEBIAN_FRONTEND=noninteractive
in_root apt-get update -q > "$work/apt-update.log" 2>&1 || { cat "$work/apt-update.log"; fail "apt-get update in the root"; }
# The mocked board's preload (umockdev), from the same archive as the testbed's: test machinery.
in_root apt-get install -y -q --no-install-recommends umockdev > "$work/apt-machinery.log" 2>&1 ||
  { cat "$work/apt-machinery.log"; fail "installing umockdev in the root"; }

# The root's paths, apart from what apt, dpkg and the system keep changing on their own.
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./run -o -path ./var/cache \
      -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/log -o -path ./var/lib/systemd \) -prune -o -print) | sort
}

mkdir -p "$root/tmp/packages"
cp "$packages"/libtessel1_*.deb "$packages"/morvel-lcd_*.deb "$packages"/lcdproc-morvel_*.deb "$packages"/python3-morvel_*.deb \
  "$root/tmp/packages/"
echo "== apt-get install ./libtessel1_*.deb ./morvel-lcd_*.deb ./lcdproc-morvel_*.deb lcdproc"
in_root sh -c 'cd /tmp/packages && apt-get install -y -q ./libtessel1_*.deb ./morvel-lcd_*.deb ./lcdproc-morvel_*.deb lcdproc' \
  > "$work/apt-install.log" 2>&1 || { cat "$work/apt-install.log"; fail "apt-get install of the packages and lcdproc"; }
grep -E '^(Get|Selecting|Setting up)' "$work/apt-install.log" | grep -E 'Setting up (libtessel1|morvel-lcd|lcdproc)' || true

echo "== morvel-lcd --version"
got=$(in_root morvel-lcd --version | head -n 1)
echo "$got"
[[ $got == "morvel-lcd $version"* ]] || fail "morvel-lcd --version says '$got', expected morvel-lcd $version"

echo "== man morvel-lcd"
page_path=$(in_root man -w morvel-lcd)
[ "$page_path" = /usr/share/man/man1/morvel-lcd.1.gz ] || fail "man finds the page at '$page_path'"
page=$(in_root env MANWIDTH=80 man -P cat morvel-lcd 2>&1 | sed 's/.\x08//g')
grep -q '^NAME' <<<"$page" || fail "man morvel-lcd shows no NAME section:\n$page"
grep -Eq '^ +morvel-lcd +- +put +text +on +the +character +panel +of +a +USB-IO +board' <<<"$page" ||
  fail "man morvel-lcd does not show the page's name line:\n$page"
echo "shown, $(wc -l <<<"$page") lines"

# The mocked board's testbed folder, at the same path inside the root as outside.
testbed=$(mktemp -d /tmp/morvel-deb-root.XXXXXX)
# LCDd gives up root for nobody and then still looks at the mocked sysfs inside it.
chmod 755 "$testbed"
trap 'rm -rf "$testbed"' EXIT
mkdir -p "$root$testbed"
mount --bind "$testbed" "$root$testbed"
under_board() {  # under_board PANEL_FILE COMMAND...: the command in the root, a mocked board attached
  local panel=$1
  shift
  unshare --net sh -c 'ip link set lo up && exec "$@"' sh \
    env TMPDIR="$testbed" "$mocked_board" --panel "$panel" -- \
    chroot "$root" /usr/bin/env PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"
}
panel_line() { sed -n "s/^line$2: //p" "$1" | sed 's/ *$//'; }

echo "== morvel-lcd show, over a mocked board"
under_board "$work/show.panel" morvel-lcd show "fresh root" "apt-get install" > "$work/show.log" 2>&1 ||
  { cat "$work/show.log"; fail "morvel-lcd show in the root"; }
[ "$(panel_line "$work/show.panel" 0)" = "fresh root" ] && [ "$(panel_line "$work/show.panel" 1)" = "apt-get install" ] ||
  fail "the panel shows: $(cat "$work/show.panel")"
echo "the panel shows 'fresh root' / 'apt-get install'"

echo "== python3-morvel: import morvel, a Panel over a mocked board"
in_root sh -c 'cd /tmp/packages && apt-get install -y -q ./python3-morvel_*.deb' > "$work/apt-python.log" 2>&1 ||
  { cat "$work/apt-python.log"; fail "apt-get install ./python3-morvel_*.deb"; }
under_board "$work/python.panel" python3 -c 'import morvel
with morvel.Panel("16x2") as lcd:
    lcd.write_string("import morvel\nfrom python3")' > "$work/python.log" 2>&1 ||
  { cat "$work/python.log"; fail "morvel from python3 in the root"; }
[ "$(panel_line "$work/python.panel" 0)" = "import morvel" ] && [ "$(panel_line "$work/python.panel" 1)" = "from python3" ] ||
  fail "the panel shows: $(cat "$work/python.panel")"
echo "the panel shows 'import morvel' / 'from python3'"

echo "== LCDd with Driver=morvel from /etc/LCDd.conf"
conf=$root/etc/LCDd.conf
[ -f "$conf" ] || fail "lcdproc made no /etc/LCDd.conf"
# As README.Debian says: Driver=morvel in [server] (Debian's generated file has no Driver
# line there, so LCDd would use curses), the module's sample section appended.
sed -i -e '/^\[server\]/,/^\[/ { /^Driver *=/d }' -e '/^\[server\]/a Driver=morvel' "$conf"
cat "$root/usr/lib/x86_64-linux-gnu/lcdproc/morvel.conf" >> "$conf"
grep -Eq '^DriverPath *= */usr/lib/x86_64-linux-gnu/lcdproc/$' "$conf" || fail "LCDd.conf's DriverPath: $(grep DriverPath "$conf")"
cp "$here/lcdd_in_root.sh" "$testbed/lcdd_in_root.sh"
under_board "$testbed/lcdd.panel" sh "$testbed/lcdd_in_root.sh" "$testbed/lcdd.panel" "$testbed/lcdd" > "$work/lcdd.log" 2>&1 ||
  { cat "$work/lcdd.log"; fail "LCDd and lcdproc in the root"; }
cp "$testbed/lcdd.panel" "$work/lcdd.panel"
cat "$work/lcdd.log"
line0=$(panel_line "$work/lcdd.panel" 0)
[[ $line0 =~ ^CPU\ \[[^]]{0,4}\]\ *[0-9]{1,3}\.[0-9]% ]] || fail "the panel does not show lcdproc's CPU screen: $(cat "$work/lcdd.panel")"
echo "the panel shows lcdproc's screen: '$line0' / '$(panel_line "$work/lcdd.panel" 1)'"
umount "$root$testbed"
rmdir "$root$testbed"

echo "== apt-get remove, then purge"
ours=(libtessel1 morvel-lcd lcdproc-morvel python3-morvel)
for package in "${ours[@]}"; do dpkg-deb -c "$packages/${package}_"*.deb | awk '{print $6}' | sed 's#^\./#/#; s#/$##'; done |
  grep -v '^$' | sort -u > "$work/package-files.txt"
# In a merged-/usr root, /lib is a link to usr/lib: the packages' /lib paths are found there.
if [ -L "$root/lib" ]; then
  sed -i 's#^/lib\(/\|$\)#/usr/lib\1#' "$work/package-files.txt"
  sort -u -o "$work/package-files.txt" "$work/package-files.txt"
fi
# After each, the root is as it was before the packages came, but for their own files: no
# path is new, every path gone was one of theirs, and of theirs only folders that other
# packages use are still there; dpkg knows none of them any more.
snapshot > "$work/installed.txt"
nothing_left() {
  local path left
  snapshot > "$work/after-$1.txt"
  left=$(comm -13 "$work/installed.txt" "$work/after-$1.txt")
  [ -z "$left" ] || fail "new after apt-get $1: $left"
  # Gone: the packages' paths, and what lay in a folder of theirs that went with them (the
  # byte code python3-morvel's postinst compiles and its prerm removes).
  comm -23 "$work/installed.txt" "$work/after-$1.txt" | sed 's#^\.##' > "$work/gone-$1.txt"
  grep -x -F -f "$work/package-files.txt" "$work/gone-$1.txt" > "$work/gone-theirs-$1.txt" || true
  while read -r path; do
    grep -q -x -F "$path" "$work/gone-theirs-$1.txt" && continue
    folder=$path
    while folder=${folder%/*}; [ -n "$folder" ]; do
      grep -q -x -F "$folder" "$work/gone-theirs-$1.txt" && continue 2
    done
    fail "gone after apt-get $1, and not the packages': $path"
  done < "$work/gone-$1.txt"
  while read -r path; do
    [ -e "$root$path" ] || [ -L "$root$path" ] || continue
    [ -d "$root$path" ] && [ ! -L "$root$path" ] && in_root dpkg -S "$path" >/dev/null 2>&1 && continue
    fail "left after apt-get $1: $path"
  done < "$work/package-files.txt"
  left=$(in_root dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' "${ours[@]}" 2>/dev/null | grep -v '^un ' || true)
  [ -z "$left" ] || fail "dpkg still knows after apt-get $1: $left"
  echo "apt-get $1: $(comm -23 "$work/installed.txt" "$work/after-$1.txt" | wc -l) paths gone, all the packages', nothing else changed"
}
in_root apt-get remove -y -q "${ours[@]}" > "$work/apt-remove.log" 2>&1 || { cat "$work/apt-remove.log"; fail "apt-get remove"; }
nothing_left remove
# Installed again, then purged.
in_root sh -c 'cd /tmp/packages && apt-get install -y -q ./libtessel1_*.deb ./morvel-lcd_*.deb ./lcdproc-morvel_*.deb ./python3-morvel_*.deb' \
  > "$work/apt-reinstall.log" 2>&1 || { cat "$work/apt-reinstall.log"; fail "apt-get install again"; }
in_root apt-get purge -y -q "${ours[@]}" > "$work/apt-purge.log" 2>&1 || { cat "$work/apt-purge.log"; fail "apt-get purge"; }
nothing_left purge
echo "PASSED"
