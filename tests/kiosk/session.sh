#!/usr/bin/env bash
# A whole session of the real zorkan program in the kiosk login session,
# started through the session's own launcher (packaging/zorkan-session) in
# the kiosk compositor's headless back end: no GPU, no display.
#
#   session.sh ZORKAN ZORKAN-PROT PLUGINS [headless|x11]
#
# The compositor offers no protocol to type or click with, so the program
# loads the test's Qt plugin from PLUGINS (tests/kiosk/KeyFeedPlugin.cpp)
# and takes keys and clicks through it. Screenshots are taken with grim
# through a second name of the compositor's socket, made by a small wrapper
# before the program starts (the program removes the socket's own name).
# The compositor will not run as root: as root, the session runs as "nobody".
#
# Back ends: "headless" (the default) has no screen at all. In Debian 12's
# compositor (wlroots 0.15, software rendering) it stops repainting its
# output once a window covers all of it, as the test window does: grim then
# shows the test window's first picture for ever. "x11" runs the same
# session in a window of an Xvfb of the test's own, and the screenshots are
# taken of that X screen (import), so that they show what is on the screen.
#
# Checks: the forms of a whole session, where they stand on the screen (x11
# back end: each fixed-size form and message box centred on the program's
# backdrop "KEM" in its colour, the test window over the whole screen), the
# protocol's "InpMode"/"Desktop"
# and its mode (readable by the session's account alone),
# that no other program can connect (Wayland or X) and show a window, that
# the session ends when the program ends; prints the time from the session's
# start to the opening form. Screenshots (NN-name.png) go to
# $ZORKAN_KIOSK_SHOTS, else to shots/kiosk in the source tree (a temporary
# folder when CI=true). Exits 77 (skipped) when cage or grim is missing.
set -euo pipefail

if [[ $# -lt 3 || $# -gt 4 ]]; then
  echo "usage: $0 ZORKAN ZORKAN-PROT PLUGINS [headless|x11]" >&2
  exit 2
fi
backend=${4:-headless}
zorkan_bin=$(realpath "$1")
prot_tool=$(realpath "$2")
plugins=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
launcher=$source_root/packaging/zorkan-session

tools=(cage grim setpriv)
[[ $backend == x11 ]] && tools+=(Xvfb import xdpyinfo)
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (scripts/deps installs it)"
    exit 77
  fi
done

started=$SECONDS
source "$here/../support/kit.sh"
kit_temp zorkan-kiosk
chmod 755 "$tmp"
if [[ -n "${ZORKAN_KIOSK_SHOTS:-}" ]]; then
  shots=$ZORKAN_KIOSK_SHOTS
elif [[ "${CI:-}" == "true" ]]; then
  shots=$tmp/shots
else
  shots=$source_root/shots/kiosk
fi
mkdir -p "$shots"
rm -f "$shots"/[0-9][0-9]-*.png

session_log=$tmp/session.log
xvfb_pid="" shot_no=0 last_shot=""
source "$here/session-kit.sh"

cleanup() {
  local status=$?
  stop_session
  stop "$xvfb_pid"
  rm -rf "$tmp"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

summary() {
  echo "took $((SECONDS - started)) s; screenshots in $shots"
  tally kiosk
}
die() {
  fail "$*"
  shot fatal || true
  session_output
  summary
  exit 1
}

# --- the station, as a technician would set it up ----------------------------

prog=$tmp/prog      # the program's folder, with the test bank
prot=$tmp/prot      # the protocols
mkdir -p "$prog" "$prot"
cp "$zorkan_bin" "$prog/zorkan"
bank=$(dirname "$zorkan_bin")/Демо.tst
[[ -f "$bank" ]] || die "no demo bank beside the program ($bank)"
cp "$bank" "$prog/"
cat >"$tmp/kiosk.conf" <<CONF
# The station's settings for this test.
BANKS=$prog
PROTOCOLS = "$prot"
LAYOUTS=us,ru
CONF
# The program's stand-in for the launcher: gives the compositor's socket a
# second name for grim, then becomes the program (the compositor stays its
# parent).
cat >"$prog/door" <<'DOOR'
#!/bin/sh
ln "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" "$XDG_RUNTIME_DIR/test-door"
exec "$(dirname "$0")/zorkan"
DOOR
chmod 755 "$prog/door"
chown -R "$owner" "$prot"

shot() {  # shot NAME: the whole screen, numbered in the order taken
  shot_no=$((shot_no + 1))
  local file
  file=$(printf '%s/%02d-%s.png' "$shots" "$shot_no" "$1")
  last_shot=$file
  sleep 0.3  # let the last repaint reach the screen
  if [[ $backend == x11 ]]; then
    DISPLAY=$x_screen import -window root "$file" 2>/dev/null || echo "note: screenshot $file not taken"
  else
    run_as WAYLAND_DISPLAY=test-door grim "$rt/shot.png" 2>/dev/null &&
      cp "$rt/shot.png" "$file" || echo "note: screenshot $file not taken"
  fi
}

# Where the program's windows stand in the last shot, as the x11 back end's
# screen shows them (the headless back end's shots may keep parts of earlier
# frames). The program's backdrop has the colour of the X11 lock-down's.
backdrop_colour="#2E3F55"
# centred WHAT: what is not the backdrop (the form, a message box over it)
# stands in the middle of the screen, the backdrop all round it.
centred() {
  [[ $backend == x11 && -f "$last_shot" ]] || return 0
  local w h x y sw sh
  read -r w h x y sw sh < <(convert "$last_shot" -fill black +opaque "$backdrop_colour" -negate \
    -trim -format '%w %h %X %Y %W %H' info: 2>/dev/null | tr -d '+') || true
  if [[ -z "${sh:-}" || $x -lt 0 || $w -ge $sw || $h -ge $sh ]]; then
    fail "$1: no backdrop in $backdrop_colour around it in $last_shot"
  elif ((x == (sw - w) / 2 && y == (sh - h) / 2)); then
    pass "$1: centred on the backdrop (${w}x$h at $x,$y of ${sw}x$sh)"
  else
    fail "$1: ${w}x$h at $x,$y of ${sw}x$sh, not centred"
  fi
}
# full_screen WHAT: the program's window covers the whole screen.
full_screen() {
  [[ $backend == x11 && -f "$last_shot" ]] || return 0
  local seen
  seen=$(convert "$last_shot" -fill white +opaque "$backdrop_colour" -fill black \
    -opaque "$backdrop_colour" -format '%[fx:minima]' info: 2>/dev/null || echo "?")
  [[ $seen == 1 ]] && pass "$1: over the whole screen" ||
    fail "$1: the backdrop shows beside it ($last_shot)"
}

# --- the session ---------------------------------------------------------------

echo "--- the kiosk session through its launcher, $backend back end"
backend_env=(WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1)
if [[ $backend == x11 ]]; then
  # The x11 back end's screen, which the session's user may use.
  start_xvfb 91 96 -ac || die "no free display among :91 to :96"
  x_screen=$xvfb_display
  backend_env=(WLR_BACKENDS=x11 DISPLAY="$x_screen")
fi
t0=$(date +%s%N)
start_session "$launcher" "$plugins" "${backend_env[@]}" \
  ZORKAN_SESSION_CONF="$tmp/kiosk.conf" ZORKAN_PROGRAM="$prog/door"

wait_form "Сеанс" "opening form"
t1=$(date +%s%N)
echo "TIME: from the session's start to the opening form: $(((t1 - t0) / 1000000)) ms"
shot "choice"
centred "opening form"

echo "--- nothing else can show a window"
[[ ! -e "$rt/wayland-0" ]] && pass "the compositor's socket has no name left" ||
  fail "the compositor's socket $rt/wayland-0 is still there"
other_status=0
run_as WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=wayland timeout 10 "$prog/zorkan" \
  >"$tmp/other.log" 2>&1 || other_status=$?
if [[ $other_status -ne 0 && $other_status -ne 124 ]]; then
  pass "a second program cannot connect (status $other_status)"
else
  fail "a second program ran (status $other_status)"
fi
# The launcher and the tools it runs all exec: the session's first process
# becomes the compositor, the program its child.
zorkan_pid=$(pgrep -P "$session_pid" -x zorkan || true)
[[ -n "$zorkan_pid" ]] || die "no program under the compositor"
x_display=$(tr '\0' '\n' <"/proc/$zorkan_pid/environ" | sed -n 's/^DISPLAY=//p')
if [[ -z "$x_display" ]]; then
  pass "no X display is offered to the program"
elif [[ "$(tr -dc '0-9' <"/tmp/.X${x_display#:}-lock" 2>/dev/null)" != "$session_pid" ]]; then
  fail "the X display $x_display offered to the program is not the compositor's"
else
  x_status=0
  run_as DISPLAY="$x_display" timeout 10 xdpyinfo >/dev/null 2>&1 || x_status=$?
  [[ $x_status -ne 0 ]] && pass "no X server answers on the compositor's $x_display (status $x_status)" ||
    fail "an X client connected to the compositor's $x_display"
fi
kill -0 "$session_pid" 2>/dev/null && pass "the session goes on" || die "the session ended"
shot "choice-after-other-clients"

echo "--- a whole session"
keys Tab
typed 2026
shot "choice-filled"
keys Return
wait_form "Регистрация" "registration form"
keys End Tab; typed 5
keys Tab Tab End Tab; typed 123456
keys Tab; typed 42
keys Tab; typed "9а"
keys Tab Down Down Tab Down Tab
typed "Иванова Анна Петровна"
keys Tab; typed "iv-мю"
keys Tab; typed 000123
keys Tab; typed 7
keys Tab Down Down Tab Down
shot "registration"
centred "registration form"
keys Return
wait_form "Зоркан" "rules question"
shot "rules-question"
centred "rules question"
keys Shift+Tab Return
wait_form "Анкета - Часть 1 из 2" "questionnaire page 1"
for _ in $(seq 9); do keys Down Tab; done
shot "questionnaire-1"
centred "questionnaire page 1"
keys Return
wait_form "Анкета - Часть 2 из 2" "questionnaire page 2"
for _ in $(seq 9); do keys Down Down Tab; done
shot "questionnaire-2"
centred "questionnaire page 2"
keys Return
wait_form "Тест - Инструкция" "test window"
shot "test-instruction"
full_screen "test window"
send click BN_Jump
wait_form "Тест - Задание 1 из 5" "task 1"
keys 2
shot "task1"
for k in 2 3 4 5; do
  send click BN_Jump
  wait_form "Тест - Задание $k из 5" "task $k"
  case $k in 2) keys 2 3 5 ;; 3) typed "-3" ;; 4) typed "москва" ;; 5) typed 1 ;; esac
  [[ $k == 4 ]] && shot "task4"
done
send click BN_Jump
wait_form "Результат - Выполнены все задания" "result page"
keys Down Down
shot "result"
centred "result page"
keys Escape
wait_form "Зоркан" "finish question"
shot "finish-question"
centred "finish question"
keys Shift+Tab Return

echo "--- the session ends with the program"
wait_session_end "whole session"
# The session's first process was the compositor; the program was its child.
kill -0 "$zorkan_pid" 2>/dev/null && fail "the program is still running" ||
  pass "neither the compositor nor the program is left"

echo "--- the protocol"
"$prot_tool" dump "$prot/001-001.p" >"$tmp/dump.txt" || die "zorkan-prot dump failed"
value() { protocol_value "$tmp/dump.txt" "$@"; }
check "Info/InpMode" 2 "$(value Info InpMode)"
check "Info/Desktop" 2 "$(value Info Desktop)"
check "Formular/Fio" "Иванова Анна Петровна" "$(value Formular Fio)"
check "Info/Clip" 6 "$(value Info Clip)"
check "the protocol's mode (the session's account's alone)" 600 "$(stat -c %a "$prot/001-001.p")"
[[ -n "$(value Step00 Finish)" ]] && pass "Step00/Finish is set" || fail "Step00/Finish is not set"

summary
all_passed
