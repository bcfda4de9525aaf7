#!/usr/bin/env bash
# The program and the tools started, as at a school, in the protocols'
# folder, in which someone planted libraries under the names of every library
# they load (PLANTED, see Planted.cpp, copied under each name).
#
#   planted.sh PLANTED ZORKAN ZORKAN-BANK ZORKAN-PROT
#
# Each must still run (the tools print their help; the program shows its
# opening form in an Xvfb of the test's own, :71 to :76), and nothing
# planted may run: no "planted-ran" mark appears. First the planted library
# itself is seen to leave its mark when it is loaded (LD_PRELOAD), so that
# no mark means it was not loaded. Prints PASS or FAIL per check; exits
# non-zero on a failure.
set -euo pipefail

if [[ $# -ne 4 ]]; then
  echo "usage: $0 PLANTED ZORKAN ZORKAN-BANK ZORKAN-PROT" >&2
  exit 2
fi
planted=$(realpath "$1")
programs=("$(realpath "$2")" "$(realpath "$3")" "$(realpath "$4")")

export LC_ALL=C.UTF-8
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zorkan-planted.XXXXXX")
folder=$tmp/protocols
mark=$folder/planted-ran
mkdir -p "$folder"
xvfb_pid="" zorkan_pid=""

cleanup() {
  local status=$? pid
  for pid in "$zorkan_pid" "$xvfb_pid"; do
    if [[ -n "$pid" ]] && kill "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null || true; fi
  done
  rm -rf "$tmp"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

passes=0 failures=0
pass() { echo "PASS: $*"; passes=$((passes + 1)); }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
summary() { echo "planted libraries: $passes passed, $failures failed"; }
die() {
  fail "$*"
  summary
  exit 1
}
no_mark() {  # no_mark WHAT
  if [[ -e "$mark" ]]; then
    fail "$1: planted code ran in: $(tr '\n' ' ' <"$mark")"
    rm -f "$mark"
  else
    pass "$1: nothing planted ran"
  fi
}

# Every library name the programs load, directly or through another library.
names=$(for p in "${programs[@]}"; do
  readelf -d "$p" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'
  ldd "$p" | awk '$2 == "=>" { print $1 }'
done | sort -u)
[[ $names == *libz.so.1* && $names == *libQt6Core.so.6* ]] ||
  die "the programs' libraries were not found: $names"
for name in $names; do cp "$planted" "$folder/$name"; done
echo "planted: $(echo $names)"

LD_PRELOAD=$folder/libz.so.1 /bin/true
[[ -s "$mark" ]] || die "the planted library leaves no mark when it is loaded"
pass "the planted library leaves its mark when it is loaded"
rm -f "$mark"

for tool in "${programs[@]:1}"; do
  status=0
  out=$(cd "$folder" && "$tool" --help 2>&1) || status=$?
  name=$(basename "$tool")
  if [[ $status -eq 0 && $out == *"Использование"* ]]; then
    pass "$name --help runs in the planted folder"
  else
    fail "$name --help in the planted folder: status $status: $out"
  fi
  no_mark "$name"
done

# The program in an X server of its own, started as scripts/demo starts it.
for n in 71 72 73 74 75 76; do
  [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do
    kill -0 "$xvfb_pid" 2>/dev/null || break
    xdpyinfo >/dev/null 2>&1 && break 2
    sleep 0.1
  done
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
[[ -n "$xvfb_pid" ]] || die "no free display among :71 to :76"

(cd "$folder" && exec env QT_QPA_PLATFORM=xcb "${programs[0]}") >"$tmp/zorkan.log" 2>&1 &
zorkan_pid=$!
window=""
for _ in $(seq 150); do
  kill -0 "$zorkan_pid" 2>/dev/null || break
  window=$(xdotool search --name '^Сеанс$' 2>/dev/null | head -n 1) && [[ -n $window ]] && break
  sleep 0.1
done
if [[ -n $window ]] && kill -0 "$zorkan_pid" 2>/dev/null; then
  pass "zorkan runs in the planted folder and shows '$(xdotool getwindowname "$window")'"
else
  fail "zorkan in the planted folder showed no opening form; its output:"
  cat "$tmp/zorkan.log"
fi
no_mark "zorkan"

summary
((failures == 0))
