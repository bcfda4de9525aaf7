#!/usr/bin/env bash
# The station's Debian package: made from the build, its content (no library
# search path in its programs), and (as root, where no zorkan package is
# installed already) installed with dpkg on this machine, a short session
# through the installed login session with its shipped settings (the demo
# bank copied into the banks' folder, as a technician copies banks; its
# protocol readable by the session's account alone), postinst run again over a protocols' folder of
# another mode and over a link in its place (both left as they are), removed
# and purged, after which nothing of it may be left but the bank and the
# protocol.
#
#   package.sh BUILD PLUGINS
#
# BUILD is the build folder (the program and the tools made); PLUGINS holds
# the test plugin of session.sh. The session runs as "nobody" in the kiosk
# compositor's headless back end. Prints PASS or FAIL per check and the
# package's size and the time taken to make it; exits non-zero on a failure.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 BUILD PLUGINS" >&2
  exit 2
fi
build=$(realpath "$1")
plugins=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

export LC_ALL=C.UTF-8
started=$SECONDS
source "$here/../support/kit.sh"
kit_temp zorkan-package
chmod 755 "$tmp"
session_log=$tmp/session.log
installed_by_us=no
source "$here/session-kit.sh"

# Where the package puts anything, and the protocols' folder.
roots=(/opt/zorkan /etc/zorkan /usr/libexec/zorkan /usr/share/zorkan /var/lib/zorkan)
protocols=/var/lib/zorkan/protocols
banks=/var/lib/zorkan/banks
made_protocol=""
copied_bank=""
held=/var/lib/zorkan/protocols.held  # the folder while a link takes its place

cleanup() {
  local status=$?
  stop_session
  if [[ -d "$held" && ! -d "$protocols" ]]; then
    rm -f "$protocols"
    mv "$held" "$protocols"
  fi
  if [[ $installed_by_us == yes ]]; then
    with_dpkg -P zorkan >/dev/null 2>&1 || true
    [[ -n "$made_protocol" ]] && rm -f "$made_protocol"
    [[ -n "$copied_bank" ]] && rm -f "$copied_bank"
    rmdir "$protocols" "$banks" /var/lib/zorkan 2>/dev/null || true
  fi
  rm -rf "$tmp"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

summary() {
  echo "took $((SECONDS - started)) s"
  tally package
}
die() {
  fail "$*"
  session_output
  summary
  exit 1
}

# dpkg, waiting while another program holds its lock (at most two minutes).
with_dpkg() {
  local deadline=$((SECONDS + 120)) out status
  while :; do
    status=0
    out=$(dpkg "$@" 2>&1) || status=$?
    if [[ $status -ne 0 && "$out" == *"lock"* ]] && ((SECONDS < deadline)); then
      sleep 2
      continue
    fi
    echo "$out"
    return "$status"
  done
}

left_files() {  # every file under the package's folders
  local r
  for r in "${roots[@]}"; do [[ -e "$r" ]] && find "$r" ! -type d; done | sort
  return 0
}

# --- making it and its content ----------------------------------------------------

echo "--- the package"
t0=$(date +%s%N)
cpack --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; die "cpack failed"; }
t1=$(date +%s%N)
deb=$(ls "$tmp"/pkg/zorkan_*.deb)
echo "SIZE: $(basename "$deb"): $(stat -c %s "$deb") bytes, made in $(((t1 - t0) / 1000000)) ms"

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' |
  sort >"$tmp/content.txt"
sort >"$tmp/expected.txt" <<'LIST'
./etc/zorkan/kiosk.conf
./opt/zorkan/zorkan
./opt/zorkan/zorkan-bank
./opt/zorkan/zorkan-organiser
./opt/zorkan/zorkan-prot
./usr/bin/zorkan -> /opt/zorkan/zorkan
./usr/bin/zorkan-bank -> /opt/zorkan/zorkan-bank
./usr/bin/zorkan-organiser -> /opt/zorkan/zorkan-organiser
./usr/bin/zorkan-prot -> /opt/zorkan/zorkan-prot
./usr/bin/zorkan-station
./usr/libexec/zorkan/zorkan-session
./usr/share/applications/zorkan-organiser.desktop
./usr/share/applications/zorkan.desktop
./usr/share/man/man1/zorkan-bank.1.gz
./usr/share/man/man1/zorkan-organiser.1.gz
./usr/share/man/man1/zorkan-prot.1.gz
./usr/share/man/man1/zorkan-station.1.gz
./usr/share/man/man1/zorkan.1.gz
./usr/share/wayland-sessions/zorkan.desktop
./usr/share/zorkan/Демо.tst
LIST
if diff -u "$tmp/expected.txt" "$tmp/content.txt"; then
  pass "the package holds exactly the expected files"
else
  fail "the package's files differ from the expected ones (above)"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for dep in cage qt6-wayland qt6-qpa-plugins qt6-translations-l10n libqt6widgets6 libx11-6 zlib1g; do
  [[ ", $depends," == *", $dep"[,\ ]* ]] && pass "depends on $dep" || fail "no dependency on $dep: $depends"
done
dpkg-deb -e "$deb" "$tmp/control"
check "conffiles" "/etc/zorkan/kiosk.conf" "$(cat "$tmp/control/conffiles")"
dpkg-deb -x "$deb" "$tmp/root"
# The installed programs search no folder for libraries (see searchpaths.sh).
if out=$(bash "$here/../trust/searchpaths.sh" package "$tmp/root" "$tmp"/root/opt/zorkan/zorkan*); then
  pass "no library search path in the package's programs"
else
  echo "$out"
  fail "the package's programs search folders for libraries (above)"
fi
if command -v man >/dev/null; then
  for page in "$tmp"/root/usr/share/man/man1/*.1.gz; do
    warnings=$(man -l -Tutf8 "$page" 2>&1 >/dev/null || true)
    check "$(basename "$page"): groff warnings" "" "$warnings"
  done
else
  echo "NOTE: no man on this machine: the manual pages are not rendered"
fi
for entry in applications/zorkan.desktop wayland-sessions/zorkan.desktop; do
  exec_line=$(sed -n 's/^Exec=//p' "$tmp/root/usr/share/$entry")
  [[ -x "$tmp/root${exec_line%% *}" ]] && pass "$entry starts ${exec_line}" ||
    fail "$entry starts a program the package does not have: $exec_line"
done
check "the session's name" "Зоркан — тестирование" \
  "$(sed -n 's/^Name=//p' "$tmp/root/usr/share/wayland-sessions/zorkan.desktop")"

# --- installed on this machine ---------------------------------------------------

if [[ $(id -u) -ne 0 ]]; then
  echo "NOTE: not root: the package is not installed"
  summary
  if all_passed; then exit 0; else exit 1; fi
fi
if dpkg-query -W -f='${Status}' zorkan 2>/dev/null | grep -q "ok installed"; then
  echo "NOTE: a zorkan package is installed on this machine already: left alone, not installed"
  summary
  if all_passed; then exit 0; else exit 1; fi
fi
[[ -z "$(left_files)" ]] || die "files of a former installation are in the way: $(left_files)"

echo "--- dpkg -i"
installed_by_us=yes
with_dpkg -i "$deb" >"$tmp/dpkg.log" || { cat "$tmp/dpkg.log"; die "dpkg -i failed"; }
pass "dpkg -i installed the package"
check "/usr/bin/zorkan" /opt/zorkan/zorkan "$(readlink -f /usr/bin/zorkan)"
/usr/bin/zorkan-prot --help >/dev/null 2>&1 && pass "zorkan-prot runs from /usr/bin" ||
  fail "zorkan-prot --help failed"
check "the protocols' folder" "1777" "$(stat -c %a "$protocols" 2>/dev/null)"
check "the banks' folder" "755" "$(stat -c %a "$banks" 2>/dev/null)"
check "the settings' banks' folder" "BANKS=$banks" "$(grep '^BANKS=' /etc/zorkan/kiosk.conf)"
/usr/bin/zorkan-station --help >/dev/null 2>&1 && pass "zorkan-station --help runs" ||
  fail "zorkan-station --help failed"
dpkg -L zorkan | sort >"$tmp/owned.txt"

echo "--- a session through the installed login session"
copied_bank=$banks/Демо.tst
cp /usr/share/zorkan/Демо.tst "$banks/"
start_session "$(sed -n 's/^Exec=//p' /usr/share/wayland-sessions/zorkan.desktop)" "$plugins" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1
wait_form "Сеанс" "opening form"
keys Tab
typed 2026
keys Return
wait_form "Регистрация" "registration form (the bank of the settings' folder opened)"
made_protocol=$protocols/001-001.p
keys Escape
answer_yes "leaving question"
wait_form "Результат - Сеанс тестирования прерван" "result page"
keys Down Escape
answer_yes "finish question"
wait_session_end "installed session"
/usr/bin/zorkan-prot dump "$made_protocol" >"$tmp/dump.txt" || die "no protocol $made_protocol"
check "the protocol's Info/InpMode" 2 "$(protocol_value "$tmp/dump.txt" Info InpMode)"
check "the protocol's Info/Desktop" 2 "$(protocol_value "$tmp/dump.txt" Info Desktop)"
check "the protocol's mode (its account's alone)" 600 "$(stat -c %a "$made_protocol")"

echo "--- postinst again: the protocols' folder as the technician left it"
postinst=/var/lib/dpkg/info/zorkan.postinst
chmod 1770 "$protocols"
sh "$postinst" configure 6.0 || fail "postinst configure failed"
check "a folder's mode that postinst did not set" 1770 "$(stat -c %a "$protocols")"
chmod 1777 "$protocols"
# A link in its place (to a share, say): its target's mode stays.
mv "$protocols" "$held"
mkdir -m 750 "$tmp/share"
ln -s "$tmp/share" "$protocols"
sh "$postinst" configure 6.0 || fail "postinst configure failed"
check "the mode of a linked folder" 750 "$(stat -c %a "$tmp/share")"
[[ -L "$protocols" ]] && pass "the link is left a link" || fail "the link was replaced"
rm "$protocols"
mv "$held" "$protocols"

echo "--- dpkg -r, then dpkg -P"
with_dpkg -r zorkan >"$tmp/dpkg.log" || { cat "$tmp/dpkg.log"; die "dpkg -r failed"; }
left=$(while read -r path; do if [[ -e "$path" && ! -d "$path" ]]; then echo "$path"; fi; done <"$tmp/owned.txt")
check "after dpkg -r, the package's files left" "/etc/zorkan/kiosk.conf" "$left"
with_dpkg -P zorkan >"$tmp/dpkg.log" || { cat "$tmp/dpkg.log"; die "dpkg -P failed"; }
installed_by_us=no
check "after dpkg -P, what is left" "$(printf '%s\n' "$made_protocol" "$copied_bank" | sort)" "$(left_files)"
for path in /usr/bin/zorkan /usr/bin/zorkan-bank /usr/bin/zorkan-prot /usr/bin/zorkan-station /etc/zorkan; do
  if [[ -L "$path" || -e "$path" ]]; then fail "$path is left"; else pass "no $path is left"; fi
done
rm -f "$made_protocol" "$copied_bank"
rmdir "$protocols" "$banks" /var/lib/zorkan

summary
all_passed
