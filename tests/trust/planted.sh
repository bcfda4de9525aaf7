#!/usr/bin/env bash
# The program and the tools started, as at a school, in the protocols'
# folder, in which someone planted libraries (PLANTED, see Planted.cpp,
# copied under each name): first a zlib alone (a program that found it
# would still run, with the planted code inside), then one under the name of
# every library they load.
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
source "$(dirname "$0")/../support/kit.sh"
kit_temp zorkan-planted
folder=$tmp/protocols
mark=$folder/planted-ran
mkdir -p "$folder"
xvfb_pid="" zorkan_pid=""

cleanup() {
  local status=$?
  stop "$zorkan_pid" "$xvfb_pid"
  rm -rf "$tmp"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

die() {
  fail "$*"
  tally "planted libraries"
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
mapfile -t names < <(for p in "${programs[@]}"; do
  readelf -d "$p" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'
  ldd "$p" | awk '$2 == "=>" { print $1 }'
done | sort -u)
[[ " ${names[*]} " == *" libz.so.1 "* && " ${names[*]} " == *" libQt6Core.so.6 "* ]] ||
  die "the programs' libraries were not found: ${names[*]}"

plant() {  # plant NAME...: the folder holds the planted library under these names
  rm -f "$folder"/*
  local name
  for name in "$@"; do cp "$planted" "$folder/$name"; done
}

plant libz.so.1
LD_PRELOAD=$folder/libz.so.1 /bin/true
[[ -s "$mark" ]] || die "the planted library leaves no mark when it is loaded"
pass "the planted library leaves its mark when it is loaded"
rm -f "$mark"

# The program in an X server of its own, started as scripts/demo starts it.
start_xvfb 71 76 || die "no free display among :71 to :76"
export DISPLAY=$xvfb_display

run_tools() {  # run_tools ROUND
  local tool status out name
  for tool in "${programs[@]:1}"; do
    status=0
    out=$(cd "$folder" && "$tool" --help 2>&1) || status=$?
    name=$(basename "$tool")
    if [[ $status -eq 0 && $out == *"Использование"* ]]; then
      pass "$1: $name --help runs"
    else
      fail "$1: $name --help: status $status: $out"
    fi
    no_mark "$1: $name"
  done
}

run_program() {  # run_program ROUND: up to its opening form, then ended
  local window=""
  (cd "$folder" && exec env QT_QPA_PLATFORM=xcb "${programs[0]}") >"$tmp/zorkan.log" 2>&1 &
  zorkan_pid=$!
  for _ in $(seq 150); do
    kill -0 "$zorkan_pid" 2>/dev/null || break
    window=$(xdotool search --name '^Сеанс$' 2>/dev/null | head -n 1) && [[ -n $window ]] && break
    sleep 0.1
  done
  if [[ -n $window ]] && kill -0 "$zorkan_pid" 2>/dev/null; then
    pass "$1: zorkan runs and shows '$(xdotool getwindowname "$window")'"
  else
    fail "$1: zorkan showed no opening form; its output:"
    head -n 20 "$tmp/zorkan.log"
  fi
  kill "$zorkan_pid" 2>/dev/null || true
  wait "$zorkan_pid" 2>/dev/null || true
  zorkan_pid=""
  no_mark "$1: zorkan"
}

run_tools "a zlib planted"
run_program "a zlib planted"
plant "${names[@]}"
echo "planted: ${names[*]}"
run_tools "every library planted"
run_program "every library planted"

tally "planted libraries"
all_passed
