#!/usr/bin/env bash
# The station's package on a pristine Debian 12: a minimal bookworm root made
# by debootstrap, where the package is installed with apt-get together with
# LightDM (its dependencies come from Debian's archive, as on a school's
# machine), the technician's steps are taken (a bank copied in, "zorkan-station
# setup --autologin", "zorkan-station check"), the automatic login is read
# back by LightDM's own "lightdm --show-config", taken back by "setup --undo"
# (after which check finds exactly that missing), and the package is purged,
# leaving the bank.
#
#   pristine.sh BUILD
#
# BUILD is the build folder (the programs, the demo bank and the manual
# pages made). The bootstrapped root is kept under ~/.cache/zorkan (its name
# a hash of the recipe) and so are the packages apt-get downloaded: later runs
# copy the root instead of bootstrapping again. Each run works on its own
# copy, removed at the end. As root only; exits 77 (skipped) when not root or
# when Debian's archive cannot be reached. Prints PASS or FAIL per check and
# the time each step took; exits non-zero on a failure.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 BUILD" >&2
  exit 2
fi
if [[ $(id -u) -ne 0 ]]; then
  echo "SKIP: not root (debootstrap, chroot and mounts need root)"
  exit 77
fi
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
export LC_ALL=C.UTF-8

mirror=http://deb.debian.org/debian
suite=bookworm
# Everything that makes the cached root: a change here makes a new one.
recipe="debootstrap --variant=minbase $suite $mirror
deb $mirror $suite main
deb $mirror $suite-updates main
deb http://deb.debian.org/debian-security $suite-security main"
key=$(sha256sum <<<"$recipe" | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/zorkan/pristine-$key

if ! curl -fsS --max-time 20 -o /dev/null "$mirror/dists/$suite/Release"; then
  echo "SKIP: Debian's archive $mirror cannot be reached"
  exit 77
fi
command -v debootstrap >/dev/null || {
  echo "FAIL: no debootstrap on this machine (scripts/deps installs it)"
  exit 1
}

started=$SECONDS
source "$here/../support/kit.sh"
kit_temp zorkan-pristine "${TMPDIR:-/var/tmp}"
root=$tmp/root
mounts=$tmp/mounts  # what is mounted into the root, one a line, in order
: >"$mounts"
session_log=/dev/null
source "$here/session-kit.sh"

# Unmounts what was mounted into the root, the last first; removes the run's
# folder only when nothing is mounted under it any more, and never crosses
# into another file system while removing it.
release() {
  local dir proc
  # What still runs inside the root (apt-get, dpkg, their scripts) ends first.
  for proc in /proc/[0-9]*; do
    if [[ "$(readlink "$proc/root" 2>/dev/null)" == "$root" ]]; then
      kill -9 "${proc#/proc/}" 2>/dev/null || true
    fi
  done
  if [[ -f "$mounts" ]]; then
    tac "$mounts" | while IFS= read -r dir; do
      umount "$dir" 2>/dev/null || umount -l "$dir" 2>/dev/null || true
    done
  fi
  if grep -qF " $tmp/" /proc/self/mounts; then
    echo "NOTE: still mounted under $tmp: left in place" >&2
  else
    rm -rf --one-file-system "$tmp"
  fi
}
cleanup() {
  local status=$?
  kill "$watchdog_pid" 2>/dev/null || true
  release
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Killed outright (say, by a test runner's time-out), this script cannot clean
# up: a watcher unmounts and removes as soon as it is gone.
watch_script --stay release

summary() {
  echo "took $((SECONDS - started)) s"
  tally pristine
}
die() {
  fail "$*"
  summary
  exit 1
}
bind() {  # bind SOURCE TARGET [MOUNT OPTIONS...]: mounted and remembered
  local source=$1 target=$2
  shift 2
  mkdir -p "$target"
  mount "$@" "$source" "$target"
  echo "$target" >>"$mounts"
}
in_root() {  # a command inside the root, as a technician's shell would run it
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
timed() {  # timed NAME COMMAND...: the command's output into $tmp/NAME.log
  local t0=$SECONDS status=0
  "${@:2}" >"$tmp/$1.log" 2>&1 || status=$?
  echo "TIME: $1: $((SECONDS - t0)) s"
  return "$status"
}

# --- the pristine root: bootstrapped once, copied for every run ------------------------

bootstrap() {
  # Made aside and renamed when complete: a broken bootstrap is never kept.
  local fresh=$cache/root.new.$$
  debootstrap --variant=minbase "$suite" "$fresh" "$mirror" || return 1
  grep '^deb ' <<<"$recipe" >"$fresh/etc/apt/sources.list"
  echo "$recipe" >"$fresh/.zorkan-recipe"
  mv -T "$fresh" "$cache/root"
}

echo "--- the pristine root"
if [[ ! -d "$cache/root" ]]; then
  mkdir -p "$cache"
  timed debootstrap bootstrap || {
    tail -n 30 "$tmp/debootstrap.log"
    rm -rf --one-file-system "$cache/root.new.$$"
    die "debootstrap failed"
  }
  echo "NOTE: bootstrapped into $cache/root"
fi
timed copy cp -a "$cache/root" "$root" || die "the cached root could not be copied"
check "the root's system" "12" "$(. "$root/etc/os-release" && echo "$VERSION_ID")"

bind proc "$root/proc" -t proc
bind sysfs "$root/sys" -t sysfs
bind /dev "$root/dev" --bind
bind devpts "$root/dev/pts" -t devpts -o newinstance,ptmxmode=0666
mkdir -p "$cache/archives/partial"
bind "$cache/archives" "$root/var/cache/apt/archives" --bind
cp /etc/resolv.conf "$root/etc/resolv.conf"
# No service is started in the root, as in Debian's build chroots.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

# --- the package and LightDM, from Debian's archive ----------------------------------

echo "--- apt-get install ./zorkan_*.deb lightdm"
cpack --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; die "cpack failed"; }
deb=$(basename "$(ls "$tmp"/pkg/zorkan_*.deb)")
cp "$tmp/pkg/$deb" "$root/root/"
timed apt-update in_root apt-get update || {
  cat "$tmp/apt-update.log"
  die "apt-get update failed in the root"
}
timed apt-install in_root sh -c "cd /root && apt-get install -y ./$deb lightdm" || {
  tail -n 40 "$tmp/apt-install.log"
  die "apt-get install ./$deb lightdm failed"
}
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed|^Need to get|^After this operation' "$tmp/apt-install.log" || true
pass "apt-get installed $deb and lightdm with their dependencies"
check "zorkan's state" "install ok installed" "$(in_root dpkg-query -W -f='${Status}' zorkan)"
check "lightdm's state" "install ok installed" "$(in_root dpkg-query -W -f='${Status}' lightdm)"
if grep -nE '^(E:|W:|dpkg: (warning|error))' "$tmp/apt-install.log"; then
  fail "apt-get install printed the warnings or errors above"
else
  pass "apt-get install printed no warning or error"
fi

# --- the technician's steps -----------------------------------------------------------

echo "--- zorkan-station setup --autologin, check"
in_root cp /usr/share/zorkan/Демо.tst /var/lib/zorkan/banks/
if in_root zorkan-station setup --autologin >"$tmp/setup.log" 2>&1; then
  pass "zorkan-station setup --autologin"
else
  fail "zorkan-station setup --autologin failed"
fi
cat "$tmp/setup.log"
status=0
in_root zorkan-station check >"$tmp/check.log" 2>&1 || status=$?
cat "$tmp/check.log"
check "zorkan-station check's exit status on the set-up station" 0 "$status"

# LightDM's own reading of its settings: the drop-in's keys, from the drop-in.
in_root lightdm --show-config >"$tmp/show-config.log" 2>&1 || true
lightdm_key() { sed -n "s/^\([A-Z]\)  $1=//p" "$tmp/show-config.log"; }
check "lightdm --show-config: autologin-user" "zorkan" "$(lightdm_key autologin-user)"
check "lightdm --show-config: autologin-session" "zorkan" "$(lightdm_key autologin-session)"
source_letter=$(sed -n 's/^\([A-Z]\)  autologin-user=.*/\1/p' "$tmp/show-config.log")
check "lightdm --show-config: the keys' file" "/etc/lightdm/lightdm.conf.d/60-zorkan.conf" \
  "$(sed -n "s|^${source_letter:-?}  \(/.*\)|\1|p" "$tmp/show-config.log")"

echo "--- zorkan-station setup --undo, check"
in_root zorkan-station setup --undo >"$tmp/undo.log" 2>&1 || fail "zorkan-station setup --undo failed"
status=0
in_root zorkan-station check >"$tmp/check.log" 2>&1 || status=$?
cat "$tmp/check.log"
check "zorkan-station check's exit status after undo" 1 "$status"
check "check's only [НЕТ] line after undo" \
  "[НЕТ] автоматический вход не настроен (zorkan-station setup --autologin)" \
  "$(grep '^\[НЕТ\]' "$tmp/check.log")"
check "lightdm --show-config after undo: autologin-user" "" \
  "$(in_root lightdm --show-config 2>&1 | sed -n 's/^[A-Z ]  autologin-user=//p')"

# --- purge: the schools' files stay ---------------------------------------------------

echo "--- apt-get purge zorkan"
timed purge in_root apt-get purge -y zorkan || { cat "$tmp/purge.log"; die "apt-get purge zorkan failed"; }
if grep -niE 'warning|not empty|W:' "$tmp/purge.log"; then
  fail "apt-get purge printed the warnings above"
else
  pass "apt-get purge printed no warning"
fi
state=$(in_root dpkg-query -W -f='${db:Status-Status}' zorkan 2>/dev/null || true)
check "zorkan's state after purge" "not-installed" "${state:-not-installed}"
check "the banks' folder after purge" "Демо.tst" "$(ls "$root/var/lib/zorkan/banks" 2>&1)"
for path in /var/lib/zorkan/protocols /etc/zorkan /opt/zorkan /usr/bin/zorkan-station; do
  if [[ -e "$root$path" || -L "$root$path" ]]; then fail "$path is left"; else pass "no $path is left"; fi
done

summary
all_passed
