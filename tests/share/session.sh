#!/usr/bin/env bash
# The real zorkan program over a protocols folder that hangs, fails or
# vanishes: the table of faults by the moment they strike.
#
#   session.sh ZORKAN ZORKAN-BANK ZORKAN-PROT [ROW...]
#
# The protocols folder (the program's current folder) is a faultfs.py mount.
# ROW is "healthy" (no fault), "double-click" (a double click on the test
# window's "Далее" shows the next task, not the one after it) or
# FAULT@MOMENT, FAULT being
#   hang-short  every call hangs for 3 s
#   hang        every call hangs until the row releases it
#   eio         every call fails with EIO until released
#   unmount     the mount is detached lazily, later mounted again
#   hang-fsync  fsync and flush hang until released
# and MOMENT one of opening (the opening form's "Далее"), test (the test
# window's "Далее") and result (finishing on the result page). FAULT alone
# runs its three moments in one session of the program, one after the other;
# no ROW runs healthy, double-click and every fault so.
#
# For every row it checks that the window answers within 2 s of the press (a
# window of the expected title appears, or the test window's title names the
# next task: the title is set only when the next task is on screen, so it
# shows the window's thread is free), and that the texts the participant
# sees are the program's own (read back from screenshots by tesseract, which
# serves only to find a phrase). For every session: after the folder returns,
# the folder's protocol holds every answer given and is byte-identical to the
# local copy under $XDG_STATE_HOME/zorkan/protocols/<key>/ (the key's
# folder.txt names the protocols folder), nothing is pending, no *.tmp is
# left, and the plain folder under the mount point stays empty.
#
# Screenshots go to $ZORKAN_E2E_SHOTS if set, else shots/share in the source
# tree (a temporary folder, removed at the end, when CI=true). Prints PASS or
# FAIL per check with its row, then the rows' verdicts; exits non-zero on any
# failure.
set -euo pipefail

if [[ $# -lt 3 ]]; then
  echo "usage: $0 ZORKAN ZORKAN-BANK ZORKAN-PROT [ROW...]" >&2
  exit 2
fi
zorkan_bin=$(realpath "$1")
bank_tool=$(realpath "$2")
prot_tool=$(realpath "$3")
shift 3
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
source "$here/mount.sh"
source "$here/../support/kit.sh"

faults=(hang-short hang eio unmount hang-fsync)
moments=(opening test result)
rows=("$@")
[[ ${#rows[@]} -gt 0 ]] || rows=(healthy double-click "${faults[@]}")

export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb

started=$SECONDS
kit_temp zorkan-share
if [[ -n "${ZORKAN_E2E_SHOTS:-}" ]]; then
  shots=$ZORKAN_E2E_SHOTS
elif [[ "${CI:-}" == "true" ]]; then
  shots=$tmp/shots
else
  shots=$source_root/shots/share
fi
mkdir -p "$shots"
rm -f "$shots"/*.png

# Ends what a session left: its hangs released first, since a program blocked
# in a hanging call cannot be killed until the call returns.
end_session_leftovers() {  # end_session_leftovers DIR
  local dir=$1 pid
  [[ -d "$dir" ]] || return 0
  echo ok >"$dir/control" 2>/dev/null || true
  for pid in $(cat "$dir/pids" 2>/dev/null); do kill "$pid" 2>/dev/null || true; done
  sleep 0.2
  for pid in $(cat "$dir/pids" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null || true; done
  share_cleanup "$dir"
}

all_mounts_gone() { ! awk -v d="$tmp/" 'index($5, d) == 1 { f = 1 } END { exit !f }' /proc/self/mountinfo; }

cleanup() {
  local status=$? dir
  for dir in "$tmp"/s-*; do end_session_leftovers "$dir"; done
  stop "$wm_pid" "$xvfb_pid"
  kill "$watchdog_pid" 2>/dev/null || true
  all_mounts_gone && rm -rf "$tmp"
  exit "$status"
}
xvfb_pid="" wm_pid=""
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Killed outright (say, by a test runner's time-out), this script cannot clean
# up: a watcher does it as soon as it is gone.
leftovers() {
  local dir
  for dir in "$tmp"/s-*; do end_session_leftovers "$dir"; done
  xargs kill <"$tmp/pids" 2>/dev/null
  all_mounts_gone && rm -rf "$tmp"
}
watch_script leftovers

# --- reporting ---------------------------------------------------------------
# Every check is recorded with its row (the kit's $kit_checks, "ROW
# PASS|FAIL"); sessions run in subshells and add to it.

row=setup
die() {
  fail "$*"
  shot "fatal-$row"
  exit 1
}

shot() {  # shot NAME: the whole screen
  sleep 0.3
  shot_no=$((shot_no + 1))
  import -window root "$shots/$(printf '%02d' "$shot_no")-${1//@/-}.png" 2>/dev/null || true
}
shot_no=0

# --- the keyboard, windows and keys ------------------------------------------

# The Russian letters get keys of their own (keycodes 208 to 240), so that
# xdotool types them without remapping a key under the program.
cyrillic_keys() {
  local code=208 pair map=""
  for pair in a:A be:BE ve:VE ghe:GHE de:DE ie:IE io:IO zhe:ZHE ze:ZE i:I shorti:SHORTI \
    ka:KA el:EL em:EM en:EN o:O pe:PE er:ER es:ES te:TE u:U ef:EF ha:HA tse:TSE che:CHE \
    sha:SHA shcha:SHCHA hardsign:HARDSIGN yeru:YERU softsign:SOFTSIGN e:E yu:YU ya:YA; do
    map+="keycode $code = Cyrillic_${pair%%:*} Cyrillic_${pair##*:}"$'\n'
    code=$((code + 1))
  done
  xmodmap - <<<"$map" || die "xmodmap could not give the Russian letters keys"
}

must_window() {  # must_window REGEX WHAT [SECONDS]: sets $window
  window=$(wait_window "$1" "${3:-10}") || die "$2: no window titled /$1/"
  [[ "$(xdotool getactivewindow 2>/dev/null)" == "$window" ]] || activate "$window"
}

keys() { xdotool key --delay 40 "$@"; }
typed() { xdotool type --delay 40 -- "$1"; }
# A second click at one place within the double-click time is the second
# half of a double click, which presses no button: a participant clicks
# "Далее" again only after a look at the new page.
click_next() {
  sleep 0.45
  xdotool mousemove --window "$1" 509 17 click 1
}

# Tenths of a second since the start, for the time a press took to answer.
now() { echo $(( $(date +%s%N) / 100000000 )); }

# answers WHAT REGEX: a window of that title is shown within 2 s of now.
# Prints how long it took; sets $window.
answers() {
  local from deadline w
  from=$(now) deadline=$((from + 20)) pressed=$from
  while (($(now) <= deadline)); do
    w=$(find_window "$2")
    if [[ -n "$w" ]]; then
      window=$w
      pass "$1: '$(xdotool getwindowname "$w")' within $(( $(now) - from ))00 ms"
      return 0
    fi
    sleep 0.05
  done
  fail "$1: no window titled /$2/ within 2 s"
  return 1
}

# The text of a window as tesseract reads it, ё as е, one line.
read_text() {
  import -window "$1" "$tmp/ocr.png" 2>/dev/null || return 0
  convert "$tmp/ocr.png" -resize 300% -colorspace Gray "$tmp/ocr-big.png"
  tesseract "$tmp/ocr-big.png" - -l rus 2>/dev/null | tr '\n' ' ' | sed 's/ё/е/g; s/Ё/Е/g; s/  */ /g'
}

says() {  # says ID WHAT TEXT: the window shows TEXT
  local text want=${3//ё/е}
  text=$(read_text "$1")
  if [[ "$text" == *"$want"* ]]; then pass "$2 says '$3'"; else fail "$2: expected '$3', reads '$text'"; fi
}

box_answer() {  # box_answer yes|no|ok: closes the open message box
  local box
  box=$(wait_window '^Зоркан$' 5) || die "no message box to answer"
  [[ "$(xdotool getactivewindow 2>/dev/null)" == "$box" ]] || activate "$box"
  case $1 in
    yes) keys shift+Tab Return ;;  # questions have the focus on "Нет"
    *) keys Return ;;
  esac
  local i
  for i in $(seq 50); do visible "$box" || return 0; sleep 0.1; done
  die "the message box stays"
}

# --- the program and the session's folders --------------------------------

start_zorkan() {
  (cd "$share" && HOME=$dir/home XDG_STATE_HOME=$dir/state exec "$prog/zorkan") \
    >>"$dir/zorkan.log" 2>&1 &
  zorkan_pid=$!
  echo "$zorkan_pid" >>"$dir/pids"
}

wait_exit() {  # wait_exit WHAT SECONDS: the program ends by itself
  local i status=0
  for i in $(seq $((${2} * 10))); do kill -0 "$zorkan_pid" 2>/dev/null && sleep 0.1; done
  if kill -0 "$zorkan_pid" 2>/dev/null; then fail "$1: the program did not end"; return 1; fi
  wait "$zorkan_pid" || status=$?
  check "$1: exit status" 0 "$status"
}

local_folder() {  # the folder of local copies whose folder.txt names the share
  local f
  for f in "$dir"/state/zorkan/protocols/*/folder.txt; do
    [[ -f "$f" && "$(tr -d '\r\n' <"$f")" == "$share" ]] && { dirname "$f"; return 0; }
  done
  return 0
}

pending() { find "$dir/state" -name '*.p.pending' 2>/dev/null; }

# caught_up WHAT: within 10 s no copy is pending and the folder's protocol is
# the local copy, byte for byte.
caught_up() {
  local i copy
  for i in $(seq 100); do
    copy=$(local_folder)
    if [[ -z "$(pending)" && -n "$copy" ]] && cmp -s "$copy/001-001.p" "$backing/001-001.p"; then
      pass "$1: the folder's protocol caught up with the local copy"
      return 0
    fi
    sleep 0.1
  done
  fail "$1: after 10 s pending '$(pending)', local copies in '${copy:-<none>}'"
}

# --- faults ---------------------------------------------------------------

fault_on() {
  case $fault in
    hang-short)
      share_mode hang
      (sleep 3; share_mode ok) &
      echo $! >>"$dir/pids"
      ;;
    hang) share_mode hang ;;
    eio) share_mode fail EIO ;;
    hang-fsync) share_mode hang-fsync ;;
    unmount) share_stop ;;
  esac
}

fault_off() {
  if [[ $fault == unmount ]]; then
    [[ -n "$fs_pid" ]] && return 0
    check "nothing written under the vanished mount" "" "$(ls -A "$share")"
    share_mount "$backing" "$share" || die "faultfs did not mount again"
  else
    share_mode ok
  fi
}

# After a press that did not answer in time the fault goes, so that the row
# can go on to its other checks: a message box the press brought is noted
# and closed, and the press made again.
late() {  # late REGEX WHAT PRESS...: waits 15 s more for the window
  local title=$1 what=$2 w deadline=$((SECONDS + 15))
  shift 2
  fault_off
  while ((SECONDS <= deadline)); do
    w=$(wait_window "^(Зоркан|${title#^})" 1) || continue
    if [[ "$(xdotool getwindowname "$w")" == Зоркан ]]; then
      echo "NOTE [$row]: $what: a box says '$(read_text "$w")'"
      shot "$row-late-box"
      box_answer ok
      "$@"
      continue
    fi
    window=$w
    echo "NOTE [$row]: $what answered $(($(now) - pressed))00 ms after the press"
    return 0
  done
  die "$what, after the fault went: no window titled /$title/"
}

# --- one session --------------------------------------------------------------

strikes() { [[ " $moments_here " == *" $1 "* ]]; }  # the fault strikes at moment $1

opening_form() {
  must_window '^Сеанс$' "opening form"
  local choice=$window
  keys Tab
  typed 4321
  if ! strikes opening; then
    keys Return
    return
  fi
  row=$fault@opening
  fault_on
  keys Return
  # The opening form makes the protocol: a folder whose fsync hangs may let
  # it through (then the saving goes on in the background) or be refused.
  local expected='^Зоркан$'
  [[ $fault == hang-fsync ]] && expected='^(Зоркан|Регистрация)$'
  if answers "opening form, Далее" "$expected"; then
    if [[ "$(xdotool getwindowname "$window")" == Зоркан ]]; then
      shot "$row-box"
      says "$window" "the box" "Папка протоколов не отвечает"
      box_answer ok
      visible "$choice" && pass "the opening form stays" || fail "the opening form went"
      fault_off
      keys Return
    fi
  fi
  late '^Регистрация$' "opening form, Далее" keys Return
  row=$fault
}

registration() {
  must_window '^Регистрация$' "registration form"
  typed 12
  keys Tab Tab
  typed "Иванов Иван"
  keys Return
  box_answer yes  # the rules
  must_window '^Тест - Инструкция$' "test window"
  test_w=$window
  click_next "$test_w"
  must_window '^Тест - Задание 1 из 3$' "task 1"
  keys 2
}

# next_task N: "Далее" on the test window shows task N (or the result page)
next_task() {
  local title="^Тест - Задание $1 из 3\$"
  [[ $1 == 4 ]] && title='^Результат - Выполнены все задания$'
  click_next "$test_w"
  if strikes test; then
    answers "Далее to task $1" "$title" || late "$title" "Далее to task $1" click_next "$test_w"
  else
    must_window "$title" "task $1"
  fi
}

test_window() {
  strikes test && { row=$fault@test; fault_on; }
  next_task 2
  if strikes test && [[ $fault != hang-short ]]; then
    # The line is quiet: it comes with the clock once the folder has lagged
    # for a second.
    sleep 2.5
    shot "$row-task2"
    says "$test_w" "the test window" "Ответы сохранены на этом компьютере и будут записаны в папку протоколов."
    [[ -n "$(pending)" ]] && pass "a local copy is pending" || fail "no local copy is pending: '$(pending)'"
  fi
  keys 1
  next_task 3
  keys 3
  if strikes test; then
    fault_off
    caught_up "the test window"
    sleep 1.5  # the clock's next second takes the line away
    local text
    text=$(read_text "$test_w")
    [[ "$text" != *"Ответы сохранены"* ]] && pass "the line about the local copy went" ||
      fail "the line about the local copy stays: '$text'"
    row=$fault
  fi
  # At the result page: the fault strikes before the last "Далее", whose save
  # is the last the share would get; the result page reads the station's copy.
  if strikes result; then
    row=$fault@result
    fault_on
  fi
  next_task 4
}

result_page() {
  if ! strikes result; then
    keys Escape
    box_answer yes
    wait_exit "finishing" 10 || die "the program did not end"
    return
  fi
  must_window '^Результат' "the result page"
  keys Escape
  box_answer yes
  local saved=no
  if answers "finishing" '^Зоркан$'; then
    shot "$row-box"
    says "$window" "the box at the end" "Протокол сохранён на этом компьютере"
    says "$window" "the box at the end" "001-001."  # the p is read as a Cyrillic р
    box_answer ok
    saved=yes
  fi
  if ! wait_exit "finishing with the folder lagging" 5; then
    fault_off
    finish_again
  fi
  if [[ $saved == yes && $fault != hang-short ]]; then
    [[ -n "$(pending)" ]] && pass "the local copy is pending at the end" ||
      fail "no local copy is pending at the end"
  fi
  # The next start happens with the folder back: a program cannot even be
  # started in a folder that does not answer (its launcher's change of
  # folder waits for it). That start writes the pending copy to the folder.
  fault_off
  kill -0 "$zorkan_pid" 2>/dev/null || start_zorkan
  local w
  w=$(wait_window '^(Сеанс|Зоркан)$' 15) || die "the program shows nothing on its next start"
  [[ "$(xdotool getwindowname "$w")" == Зоркан ]] && box_answer no
  caught_up "the next start"
  must_window '^Сеанс$' "opening form"
  keys Escape
  wait_exit "leaving the opening form" 10 || true
  row=$fault
}

# The program still runs after finishing failed: a box it shows is noted and
# closed, and the result page is left again, now with the folder back.
finish_again() {
  local deadline=$((SECONDS + 15)) w
  while ((SECONDS <= deadline)) && kill -0 "$zorkan_pid" 2>/dev/null; do
    if w=$(wait_window '^Зоркан$' 1); then
      echo "NOTE [$row]: finishing: a box says '$(read_text "$w")'"
      shot "$row-late-box"
      box_answer ok
    elif w=$(find_window '^Результат'); then
      activate "$w"
      keys Escape
      box_answer yes
    fi
  done
  wait_exit "finishing after the fault went" 1 || die "the program did not end"
}

double_click() {  # task 1 to 2 by a double click on "Далее"
  xdotool mousemove --window "$test_w" 509 17 click --repeat 2 --delay 120 1
  sleep 1.5
  check "a double click on Далее shows" "Тест - Задание 2 из 3" "$(xdotool getwindowname "$test_w")"
}

final_checks() {
  dump=$dir/dump.txt
  if "$prot_tool" dump "$backing/001-001.p" >"$dump" 2>/dev/null; then
    local k want
    for k in 1 2 3; do
      want=$(sed -n "${k}p" <<<$'2\n1\n3')
      check "Clip_00$k/Resp in the folder" "$want" "$(awk -v s="[Clip_00$k]" '
        /^\[/ { here = ($0 == s); next } here && /^Resp=/ { print substr($0, 6) }' "$dump")"
    done
    # The end of the session, written when the result page is left.
    check "Step00/Finish in the folder is set" yes "$(awk '/^\[/ { here = ($0 == "[Step00]"); next }
      here && /^Finish=./ { print "yes" }' "$dump")"
  else
    fail "zorkan-prot dump of the folder's protocol failed"
  fi
  local copy
  copy=$(local_folder)
  if [[ -n "$copy" ]] && cmp -s "$copy/001-001.p" "$backing/001-001.p"; then
    pass "the folder's protocol is the local copy $copy/001-001.p, byte for byte"
  else
    fail "no local copy identical to the folder's protocol (local folder '${copy:-<none>}')"
  fi
  check "pending copies" "" "$(pending)"
  check "temporary files" "" "$(find "$backing" "$dir/state" -name '*.tmp' 2>/dev/null)"
  share_stop
  check "the plain folder under the mount point" "" "$(ls -A "$share")"
}

# run_session NAME FAULT "MOMENTS": one run of the program, the fault striking
# at the moments named.
run_session() {
  name=$1 fault=$2 moments_here=$3
  dir=$tmp/s-$name
  fs_dir=$dir backing=$dir/backing share=$dir/share
  mkdir -p "$backing" "$share" "$dir/state" "$dir/home"
  share=$(realpath "$share")
  row=$fault
  [[ $fault == none ]] && row=$name
  echo "--- session $name"
  share_mount "$backing" "$share" || die "faultfs did not mount"
  start_zorkan
  opening_form
  registration
  if [[ $name == double-click ]]; then
    double_click
    return  # the rest of this session is the healthy one's
  fi
  test_window
  must_window '^Результат - Выполнены все задания$' "result page"
  result_page
  final_checks
}

# --- setting up ------------------------------------------------------------

for tool in Xvfb openbox xdotool wmctrl xdpyinfo xmodmap import convert tesseract fusermount3; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/deps installs it)"
done
[[ -c /dev/fuse ]] || die "/dev/fuse is missing"

prog=$tmp/prog
mkdir -p "$prog" "$tmp/bank/pictures"
cp "$here/bank.json" "$tmp/bank/"
cp "$source_root"/demo/pictures/*.png "$tmp/bank/pictures/"
"$bank_tool" build "$tmp/bank/bank.json" "$prog/Проверка папки.tst" >/dev/null || die "zorkan-bank build failed"
cp "$zorkan_bin" "$prog/zorkan"
start_xvfb 91 96 -noreset || die "no free display among :91 to :96"
export DISPLAY=$xvfb_display
cyrillic_keys
start_openbox || die "openbox did not start"
pass "Xvfb and openbox run on $DISPLAY"

# The rows asked for, as sessions: "NAME FAULT MOMENTS".
sessions=()
for r in "${rows[@]}"; do
  case $r in
    healthy | double-click) sessions+=("$r none -") ;;
    *@*)
      [[ " ${faults[*]} " == *" ${r%@*} "* && " ${moments[*]} " == *" ${r#*@} "* ]] ||
        die "unknown row '$r'"
      sessions+=("${r/@/-} ${r%@*} ${r#*@}")
      ;;
    *)
      [[ " ${faults[*]} " == *" $r "* ]] || die "unknown row '$r'"
      sessions+=("$r $r ${moments[*]}")
      ;;
  esac
done

for s in "${sessions[@]}"; do
  read -r name fault ms <<<"$s"
  ( run_session "$name" "$fault" "$ms" ) || true
  end_session_leftovers "$tmp/s-$name"
  # A moment the session never reached has no check: it failed.
  if [[ $fault != none ]]; then
    for m in $ms; do
      grep -q "^$fault@$m " "$kit_checks" || { row=$fault@$m; fail "not reached"; }
    done
  fi
done

echo "--- rows"
awk '{ n[$1]++; if ($2 == "FAIL") f[$1]++ }
  END { for (r in n) printf "%-20s %s (%d checks, %d failed)\n", r, f[r] ? "FAIL" : "PASS", n[r], f[r] }' \
  "$kit_checks" | sort
echo "took $((SECONDS - started)) s; screenshots in $shots"
tally share
all_passed
