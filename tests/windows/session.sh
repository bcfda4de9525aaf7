#!/usr/bin/env bash
# One whole session of the Windows program under wine, beside the Linux one.
#
#   session.sh ZIP HOST_BUILD
#
# ZIP is zorkan-win64.zip (scripts/windows); HOST_BUILD a Linux build with
# src/app/zorkan and tools/zorkan-bank, tools/zorkan-prot. Unpacks the zip
# into a folder with a Russian name, puts a bank with a Russian name beside
# zorkan.exe, and in a working folder with a Russian name drives the program
# under wine on Xvfb with openbox, as a participant would (keys and clicks),
# taking a screenshot of every form. The Linux program is driven through the
# same session with the same answers, and the two protocols are compared as
# text (zorkan-prot dump): every key must be equal except the time stamps and
# the station's facts, which are listed.
#
# Screenshots go to $ZORKAN_WIN_SHOTS if set, else shots/windows in the source
# tree (a temporary folder, removed at the end, when CI=true). Prints PASS or FAIL per check; exits non-zero on any failure.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 ZIP HOST_BUILD" >&2
  exit 2
fi
zip=$(realpath "$1")
host=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
source "$source_root/scripts/lib/wine-env"
source "$here/../support/kit.sh"
export LC_ALL=C.UTF-8

started=$SECONDS
kit_temp zorkan-win
if [[ -n "${ZORKAN_WIN_SHOTS:-}" ]]; then
  shots=$ZORKAN_WIN_SHOTS
elif [[ "${CI:-}" == "true" ]]; then
  shots=$tmp/shots
else
  shots=$source_root/shots/windows
fi
mkdir -p "$shots"
rm -f "$shots"/*.png
xvfb_pid="" wm_pid="" prog_pid=""

cleanup() {
  local status=$?
  stop "$prog_pid" "$wm_pid" "$xvfb_pid"
  rm -rf "$tmp"
  exit "$status"
}
trap cleanup EXIT

# die MESSAGE: the failure, and what was on the screen at that moment, in the
# log itself (CI keeps no screenshots): every visible window's title and the
# screen's text as tesseract reads it.
die() {
  fail "$*"
  import -window root "$shots/fatal.png" 2>/dev/null || true
  local w
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "on the screen: window '$(xdotool getwindowname "$w" 2>/dev/null)'"
  done
  if command -v tesseract >/dev/null 2>&1 && [[ -f "$shots/fatal.png" ]]; then
    echo "on the screen, read back:"
    tesseract "$shots/fatal.png" - -l rus+eng 2>/dev/null | grep -v '^\s*$' | head -30 || true
  fi
  [[ -f "$tmp/program.log" ]] && tail -20 "$tmp/program.log"
  exit 1
}

shot() {  # shot NAME: the whole screen, in the Windows run only
  [[ $run == windows ]] || return 0
  sleep 0.5
  import -window root "$shots/$1.png" 2>/dev/null || echo "note: no screenshot $1"
}

# --- the keyboard --------------------------------------------------------------

# The Russian letters sit where a Russian keyboard has them: the display
# carries the layouts us and ru as two groups, and xdotool types a Russian
# letter by its key in the second group (it locks that group for the key and
# back). Wine reads the keyboard map once, at its start, so this comes before
# any program. Letters typed through spare key codes remapped on the fly reach
# Qt for Linux right but wine turns them into wrong ones.
russian_layout() {
  setxkbmap -layout us,ru || die "setxkbmap -layout us,ru failed"
  [[ "$(xmodmap -pke)" == *" Cyrillic_a Cyrillic_A"* ]] || die "no Russian group on $DISPLAY"
}

# --- windows -----------------------------------------------------------------

form() {  # form REGEX NAME: waits for the form, focuses it, takes its shot
  window=$(wait_window "$1" 30 "$prog_pid") || die "$run: no window titled /$1/"
  pass "$run: '$(xdotool getwindowname "$window")' is shown"
  sleep 0.5
  [[ "$(xdotool getactivewindow 2>/dev/null)" == "$window" ]] || activate "$window"
  shot "$2"
}

wait_title() {  # wait_title ID TITLE
  local deadline=$((SECONDS + 20))
  while ((SECONDS <= deadline)); do
    [[ "$(xdotool getwindowname "$1" 2>/dev/null)" == "$2" ]] && return 0
    sleep 0.02
  done
  die "$run: expected the title '$2'"
}

# switch_to ID TITLE: "Далее", then the next task's title. How long that took
# (the click, the switch, the title seen by polling) goes to $tmp/switches,
# so that the two programs' switches can be set side by side; nothing is
# asserted about it.
switch_to() {
  local start
  # Two clicks at one place within the double-click time are a double
  # click, whose second half presses no button: wait past it, as a
  # participant who looks at the page does.
  sleep 0.45
  start=$(date +%s%N)
  click_next "$1"
  wait_title "$1" "$2"
  echo "$run $((($(date +%s%N) - start) / 1000000))" >>"$tmp/switches"
}

keys() { xdotool key --delay 60 "$@"; }
typed() { xdotool type --delay 60 -- "$1"; }
click_next() { xdotool mousemove --window "$1" 509 17 click 1; }

# no_system_menu ID: the test window has a caption, a sizing border and a
# maximise style but no system menu. Wine tells the window manager a
# window's styles in its Motif hints: their decorations hold the system menu
# (0x10) and the maximise box (0x40) as the styles have them.
no_system_menu() {
  local hints decorations
  hints=$(xprop -id "$1" _MOTIF_WM_HINTS 2>/dev/null)
  decorations=$(awk -F'[=,]' '{gsub(/ /, "", $4); print $4}' <<<"$hints")
  if [[ -n "$decorations" ]] && (((decorations & 0x10) == 0 && (decorations & 0x40) != 0)); then
    pass "$run: the test window has a maximise style and no system menu ($hints)"
  else
    fail "$run: the test window's Motif hints: '$hints'"
  fi
}

# --- one session, the same answers for both programs ---------------------------

session() {
  form '^Сеанс$' 01-choice
  keys Tab; typed 4321
  shot 02-choice-filled
  keys Return

  form '^Регистрация$' 03-registration
  keys End        # Регион: 89
  keys Tab; typed 5
  keys Tab
  keys Tab End
  keys Tab; typed 123456
  keys Tab; typed 42
  keys Tab; typed "9а"
  keys Tab Down Down
  keys Tab Down
  keys Tab; typed "Иванова Анна Петровна"
  keys Tab; typed "iv-мю"
  keys Tab; typed 000123
  keys Tab; typed 7
  keys Tab Down Down
  keys Tab Down
  shot 04-registration-filled
  keys Return
  local box
  box=$(wait_window '^Зоркан$' 30 "$prog_pid") || die "$run: no rules question"
  shot 05-rules-question
  keys shift+Tab Return

  form '^Анкета - Часть 1 из 2$' 06-questionnaire-1
  local i
  for i in $(seq 1 9); do
    for _ in $(seq 0 $(((i - 1) % 4))); do keys Down; done
    keys Tab
  done
  keys Return
  form '^Анкета - Часть 2 из 2$' 07-questionnaire-2
  for i in $(seq 10 18); do
    for _ in $(seq 0 $(((i - 1) % 4))); do keys Down; done
    keys Tab
  done
  keys Return

  form '^Тест - Инструкция$' 08-test-instruction
  local t=$window
  [[ $run == windows ]] && no_system_menu "$t"
  switch_to "$t" "Тест - Задание 1 из 7"; keys 3 2; shot 09-task1
  switch_to "$t" "Тест - Задание 2 из 7"; keys 5 2 1 3 1; shot 10-task2
  switch_to "$t" "Тест - Задание 3 из 7"; typed "-3"
  switch_to "$t" "Тест - Задание 4 из 7"; typed "москва"; shot 11-task4
  switch_to "$t" "Тест - Задание 5 из 7"; keys 3
  switch_to "$t" "Тест - Задание 6 из 7"; keys 1
  switch_to "$t" "Тест - Задание 7 из 7"; typed "3=3"; shot 12-task7
  sleep 0.45  # past the double-click time: see switch_to
  click_next "$t"

  form '^Результат - Выполнены все задания$' 13-result
  keys Down Down
  keys Tab; typed "тел. 123-45-67"
  shot 14-result-filled
  keys Escape
  wait_window '^Зоркан$' 30 "$prog_pid" >/dev/null || die "$run: no finish question"
  shot 15-finish-question
  keys shift+Tab Return
  local deadline=$((SECONDS + 20))
  while ((SECONDS <= deadline)) && kill -0 "$prog_pid" 2>/dev/null; do sleep 0.2; done
  kill -0 "$prog_pid" 2>/dev/null && die "$run: the program did not end"
  local status=0
  wait "$prog_pid" || status=$?
  prog_pid=""
  [[ $status == 0 ]] && pass "$run: the program ended, status 0" || fail "$run: exit status $status"
}

# --- setting up ----------------------------------------------------------------

bank_name="Проверка сеанса"
mkdir -p "$tmp/bank/pictures" "$tmp/Зоркан для Linux" "$tmp/Протоколы Windows" "$tmp/Протоколы Linux"
cp "$source_root/tests/e2e/bank.json" "$tmp/bank/"
cp "$source_root"/demo/pictures/*.png "$tmp/bank/pictures/"
convert -size 900x560 gradient:white-lightsteelblue "$tmp/bank/big.png"
"$host/tools/zorkan-bank" build "$tmp/bank/bank.json" "$tmp/$bank_name.tst" >/dev/null ||
  die "zorkan-bank build failed"
(cd "$tmp" && mkdir "Программа Зоркан" && cd "Программа Зоркан" && unzip -q "$zip")
win_prog="$tmp/Программа Зоркан/zorkan"
# The session's bank alone, as beside the Linux program: with two banks the
# opening form preselects none.
rm "$win_prog/Демо.tst"
cp "$tmp/$bank_name.tst" "$win_prog/"
cp "$tmp/$bank_name.tst" "$host/src/app/zorkan" "$tmp/Зоркан для Linux/"

start_xvfb 87 90 -noreset || die "no free display among :87 to :90"
export DISPLAY=$xvfb_display
russian_layout
start_openbox || die "openbox did not start"
pass "Xvfb and openbox on $DISPLAY"
wineserver -p >/dev/null 2>&1 </dev/null || true

run=linux
echo "--- the Linux program"
(cd "$tmp/Протоколы Linux" && QT_QPA_PLATFORM=xcb exec "$tmp/Зоркан для Linux/zorkan") \
  >"$tmp/program.log" 2>&1 &
prog_pid=$!
session

run=windows
echo "--- the Windows program under wine"
(cd "$tmp/Протоколы Windows" && exec wine "$win_prog/zorkan.exe") >"$tmp/program.log" 2>&1 &
prog_pid=$!
session

# --- the protocols -------------------------------------------------------------

for side in Linux Windows; do
  p="$tmp/Протоколы $side/001-001.p"
  [[ -f "$p" ]] || die "$side: no protocol 001-001.p"
  "$host/tools/zorkan-prot" dump "$p" >"$tmp/$side.txt" || die "$side: zorkan-prot dump failed"
  cp "$tmp/$side.txt" "$shots/001-001-$side.txt"
done
# The Windows tool reads the Windows protocol as the Linux tool does, its
# path (a folder with a Russian name) given on the command line.
win_path=$(winepath -w "$tmp/Протоколы Windows/001-001.p" 2>/dev/null)
if wine "$win_prog/zorkan-prot.exe" dump "$win_path" >"$tmp/Windows-tool.txt" 2>"$tmp/tool.err" &&
  cmp -s "$tmp/Windows.txt" "$tmp/Windows-tool.txt"; then
  pass "zorkan-prot.exe dumps the protocol from its Russian folder as the Linux tool does"
else
  fail "zorkan-prot.exe dump of $win_path: $(head -c 300 "$tmp/tool.err")"
fi
# Keys that are allowed to differ: when (time stamps, the session's seconds)
# and where (the station's facts: the system's version; InpMode, the lock-down
# that holds, is the keyboard grab (1) of the Linux program on Xvfb and none
# (0) for the Windows program under wine).
differing=$({ diff <(awk -F= '/^\[/{s=$0} /=/{print s "/" $0}' "$tmp/Linux.txt") \
  <(awk -F= '/^\[/{s=$0} /=/{print s "/" $0}' "$tmp/Windows.txt") || true; } |
  awk -F= '/^[<>]/{print substr($1, 3)}' | sort -u | tr '\n' ' ')
echo "keys that differ: $differing"
unexpected=""
for k in $differing; do
  case $k in
  "[Info]/Windows" | "[Info]/MemSize" | "[Info]/InpMode" | "[Info]/Desktop" | \
    "[Info]/TestDev" | "[Info]/ProtDev" | "[Info]/Time" | */Launch | */Finish | */Time) ;;
  *) unexpected+="$k " ;;
  esac
done
if [[ -z "$unexpected" ]]; then
  pass "the protocols are the same but for time stamps and station facts"
else
  fail "the protocols differ in: $unexpected"
  diff "$tmp/Linux.txt" "$tmp/Windows.txt" || true
fi
# The task switches, click to title, of both programs on this machine.
for r in linux windows; do
  times=$(awk -v r="$r" '$1 == r { print $2 }' "$tmp/switches" | sort -n | tr '\n' ' ')
  median=$(awk -v r="$r" '$1 == r { print $2 }' "$tmp/switches" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }')
  echo "SWITCH: $r: median ${median:-?} ms of: $times"
done
echo "took $((SECONDS - started)) s; screenshots in $shots"
tally "windows session"
all_passed
