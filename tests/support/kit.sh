# What the shell test drivers share; sourced (bash) by every one of them.
#
#   kit_temp PREFIX [BASE]    makes the driver's own folder $tmp (BASE, else
#                             $TMPDIR, else /tmp) and its record of checks
#   pass WHAT, fail WHAT      one check passed or failed: printed, and
#                             recorded (checks made in subshells count too)
#   check WHAT EXPECTED ACTUAL   passes when ACTUAL is EXPECTED
#   holds WHAT CONDITION      passes when the shell CONDITION holds
#   tally NAME                prints "NAME: N passed, M failed"
#   all_passed                succeeds when no check failed
#   wait_for SECONDS CONDITION   waits until the shell CONDITION holds
#   watch_script [--stay] COMMAND...   runs COMMAND once this script is gone
#   start_xvfb FIRST LAST [OPTION...]  an Xvfb on a free display
#   start_openbox             openbox on $DISPLAY
#   find_window, wait_window, visible, activate   windows on $DISPLAY
#   stop PID...               ends the processes and waits for them
#
# The processes started here are listed in $tmp/pids, so that a watcher
# (watch_script) can end them when the script is killed outright. A driver
# that sets $row has it printed with each check (share/session.sh: its table's
# rows).

kit_temp() {
  tmp=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/$1.XXXXXX")
  kit_checks=$tmp/checks
  : >"$kit_checks"
}

pass() {
  echo "PASS${row:+ [$row]}: $*"
  echo "${row:--} PASS" >>"$kit_checks"
}
fail() {
  echo "FAIL${row:+ [$row]}: $*"
  echo "${row:--} FAIL" >>"$kit_checks"
}
check() {
  if [[ "$2" == "$3" ]]; then pass "$1 = '$3'"; else fail "$1: expected '$2', got '$3'"; fi
}
holds() {
  if eval "$2"; then pass "$1"; else fail "$1"; fi
}
tally() {
  echo "$1: $(grep -c ' PASS$' "$kit_checks") passed, $(grep -c ' FAIL$' "$kit_checks") failed"
}
all_passed() {
  ! grep -q ' FAIL$' "$kit_checks"
}

wait_for() {
  local deadline=$((SECONDS + $1))
  while ! eval "$2"; do
    ((SECONDS <= deadline)) || return 1
    sleep 0.1
  done
}

# --stay: the watcher outlives the signals that end the script, so that it
# still does its work when a whole process group is ended.
watch_script() {
  local script_pid=$$ stay=no
  [[ $1 == --stay ]] && { stay=yes; shift; }
  (
    [[ $stay == yes ]] && trap '' INT TERM HUP
    while kill -0 "$script_pid" 2>/dev/null; do sleep 1; done
    "$@"
  ) >/dev/null 2>&1 </dev/null &
  watchdog_pid=$!
}

stop() {
  local pid
  for pid in "$@"; do
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null && { wait "$pid" 2>/dev/null || true; }
  done
  return 0
}

# start_xvfb FIRST LAST [OPTION...]: a 1024x768 Xvfb on the first free
# display from :FIRST to :LAST, answering; sets xvfb_pid and xvfb_display.
# Fails when none starts.
start_xvfb() {
  local first=$1 last=$2 n
  shift 2
  for ((n = first; n <= last; n++)); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp "$@" >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    echo "$xvfb_pid" >>"$tmp/pids"
    xvfb_display=":$n"
    wait_for 5 'kill -0 "$xvfb_pid" 2>/dev/null || return 1; DISPLAY=$xvfb_display xdpyinfo >/dev/null 2>&1' &&
      return 0
    stop "$xvfb_pid"
    xvfb_pid=""
  done
  return 1
}

# start_openbox: the window manager on $DISPLAY, answering; sets wm_pid.
start_openbox() {
  mkdir -p "$tmp/config"
  XDG_CONFIG_HOME=$tmp/config openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
  wm_pid=$!
  echo "$wm_pid" >>"$tmp/pids"
  wait_for 5 '[[ "$(wmctrl -m 2>/dev/null)" == *"Name: Openbox"* ]]'
}

find_window() {  # find_window REGEX: the first visible window whose title matches
  xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

# wait_window REGEX SECONDS [PID]: prints the window's id; fails when none
# comes in time or the process PID (when given) has ended.
wait_window() {
  local deadline=$((SECONDS + $2)) w
  while ((SECONDS <= deadline)); do
    w=$(find_window "$1")
    [[ -n "$w" ]] && { echo "$w"; return 0; }
    [[ -z "${3:-}" ]] || kill -0 "$3" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

visible() {  # visible ID: the window exists and is mapped
  [[ $'\n'"$(xdotool search --onlyvisible --name '.' 2>/dev/null)"$'\n' == *$'\n'"$1"$'\n'* ]]
}

activate() { timeout 5 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; }
