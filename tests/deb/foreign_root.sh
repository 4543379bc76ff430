#!/usr/bin/env bash
# The arm64 or armhf packages in a root of that architecture, run under qemu-user:
#   foreign_root.sh ARCH PACKAGES MOCKED_BOARD WORK VERSION [--no-mocked-board]
# apt, for ARCH and with nothing installed, resolves libtessel1 and morvel-lcd (and
# umockdev, the mocked board's preload) from Debian's archive and downloads the whole
# closure, which is unpacked into the root. This machine has no binfmt_misc, so the root's
# programs cannot run through chroot and their maintainer scripts do not run; qemu-user
# runs each one, with the root as its library prefix (-L). Then morvel-lcd --version, and
# morvel-lcd show over a mocked board: the testbed is this machine's (amd64) mocked-board,
# the preload in the guest is the root's own umockdev (qemu_in_testbed.sh).
set -euo pipefail
arch=$1 packages=$(cd "$2" && pwd) mocked_board=$3 work=$4 version=$5 mocked=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
export LC_ALL=C.UTF-8
fail() { echo "FAILED: $*" >&2; exit 1; }
case $arch in
  arm64) qemu=qemu-aarch64-static triplet=aarch64-linux-gnu ;;
  armhf) qemu=qemu-arm-static triplet=arm-linux-gnueabihf ;;
  *) fail "no qemu-user for $arch" ;;
esac
command -v $qemu >/dev/null || fail "$qemu is not installed (qemu-user-static)"

# apt of its own for ARCH: Debian's archive as this machine's apt names it, no package
# installed, downloads kept across runs.
cache=${MORVEL_DEBIAN_ROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/morvel/debian-root}/apt-$arch
mirror=$("$src/scripts/debian-root" --mirror)
mkdir -p "$cache/lists/partial" "$cache/archives/partial" "$cache/etc/preferences.d"
printf 'deb [arch=%s] %s bookworm main\n' "$arch" "$mirror" > "$cache/etc/sources.list"
: > "$cache/status"
cat > "$cache/apt.conf" <<APT
APT::Architecture "$arch";
APT::Architectures { "$arch"; };
APT::Install-Recommends "false";
Dir::Etc::SourceList "$cache/etc/sources.list";
Dir::Etc::SourceParts "/nonexistent";
Dir::Etc::Preferences "$cache/etc/preferences";
Dir::Etc::PreferencesParts "$cache/etc/preferences.d";
Dir::State::Lists "$cache/lists";
Dir::State::status "$cache/status";
Dir::Cache "$cache";
Dir::Cache::Archives "$cache/archives";
Debug::NoLocking "true";
APT
export APT_CONFIG=$cache/apt.conf
# Refreshed at most once a day.
if [ -z "$(find "$cache/lists" -maxdepth 1 -name '*_Packages*' -mtime -1 2>/dev/null)" ]; then
  apt-get update -q > "$cache/update.log" 2>&1 || { cat "$cache/update.log"; fail "apt-get update for $arch"; }
fi

rm -rf --one-file-system "$work"
mkdir -p "$work/root"
root=$work/root
echo "== apt ($arch, nothing installed): libtessel1, morvel-lcd and umockdev from the archive"
apt-get install -y -q --download-only "$packages"/libtessel1_*_"$arch".deb "$packages"/morvel-lcd_*_"$arch".deb umockdev \
  > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt cannot resolve the $arch packages"; }
# The packages apt chose, by name and version, each found in the downloads or given here.
apt-get install -s -q "$packages"/libtessel1_*_"$arch".deb "$packages"/morvel-lcd_*_"$arch".deb umockdev 2>/dev/null |
  sed -n 's/^Inst \([^ :]*\)\(:[^ ]*\)\? (\([^ ]*\) .*/\1 \3/p' > "$work/chosen.txt"
echo "$(wc -l < "$work/chosen.txt") packages, among them: $(grep -E '^(libc6|libhidapi-hidraw0|libstdc\+\+6|libtessel1|morvel-lcd) ' "$work/chosen.txt" | tr '\n' ' ')"
while read -r name ver; do
  case $name in
    libtessel1 | morvel-lcd) deb=$(echo "$packages/${name}_${ver}_$arch.deb") ;;
    *) deb=$cache/archives/${name}_${ver//:/%3a}_$arch.deb
       [ -f "$deb" ] || deb=$cache/archives/${name}_${ver//:/%3a}_all.deb ;;
  esac
  [ -f "$deb" ] || fail "no download for $name $ver"
  dpkg-deb -x "$deb" "$root"
done < "$work/chosen.txt"
grep -q '^libtessel1 ' "$work/chosen.txt" && grep -q '^morvel-lcd ' "$work/chosen.txt" || fail "apt did not choose the packages given"

guest() { $qemu -L "$root" "$@"; }
echo "== morvel-lcd --version under $qemu"
got=$(guest "$root/usr/bin/morvel-lcd" --version | head -n 1)
echo "$got"
[[ $got == "morvel-lcd $version"* ]] || fail "morvel-lcd --version says '$got'"
readelf -h "$root/usr/bin/morvel-lcd" | grep -E '^ *(Class|Machine):' | tr -s ' '

if [ "$mocked" = --no-mocked-board ]; then
  echo "PASSED (without the mocked board)"
  exit 0
fi
echo "== morvel-lcd show over a mocked board, under $qemu"
preload=/usr/lib/$triplet/libumockdev-preload.so.0
[ -e "$root$preload" ] || fail "the root has no $preload"
set +e
"$mocked_board" --panel "$work/panel.txt" -- "$here/qemu_in_testbed.sh" "$root" $qemu "$preload" \
  "$root/usr/bin/morvel-lcd" show "$arch root" "qemu-user" > "$work/show.log" 2>&1
status=$?
set -e
cat "$work/show.log"
line0=$(sed -n 's/^line0: //p' "$work/panel.txt" | sed 's/ *$//')
line1=$(sed -n 's/^line1: //p' "$work/panel.txt" | sed 's/ *$//')
[ $status -eq 0 ] && [ "$line0" = "$arch root" ] && [ "$line1" = "qemu-user" ] ||
  fail "morvel-lcd show exited $status; the panel shows '$line0' / '$line1'"
echo "the panel shows '$line0' / '$line1'"
echo "PASSED"
