#!/usr/bin/env bash
# What searchpaths.sh takes for an unsafe library search path: small
# programs linked with one search path each, checked one at a time as a
# build's file and as a package's.
#
#   rules.sh COMPILER
#
# Prints PASS or FAIL per case; exits non-zero on a failure.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 COMPILER" >&2
  exit 2
fi
compiler=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/kit.sh"
kit_temp zorkan-rules
trap 'rm -rf "$tmp"' EXIT
# A folder that only its owner can write, and one that everybody can.
mkdir -m 755 "$tmp/own"
mkdir -m 777 "$tmp/open"
mkdir -m 755 "$tmp/open/inner"
ln -s /usr/lib "$tmp/open/link"  # a link that others may replace
ln -s "$tmp/open" "$tmp/own/link"  # a link of its own, to a folder that others write
echo 'int main() { return 0; }' >"$tmp/main.cpp"

# shellcheck disable=SC2016  # "$ORIGIN" is the loader's, not the shell's
# search path | linker option for it | build: fault expected | package: fault expected
cases=(
  "|none|-|-"
  ":|-Wl,-rpath,:|empty: the current folder|an installed program"
  "lib|-Wl,-rpath,lib|relative|an installed program"
  "./lib|-Wl,-rpath,./lib|relative|an installed program"
  '$ORIGIN|-Wl,-rpath,$ORIGIN|own folder|an installed program'
  '$ORIGIN/../lib|-Wl,-rpath,$ORIGIN/../lib|own folder|an installed program'
  '/usr/lib:|-Wl,-rpath,/usr/lib:|empty: the current folder|an installed program'
  "/usr/lib|-Wl,-rpath,/usr/lib|-|an installed program"
  "$tmp/own|-Wl,-rpath,$tmp/own|-|an installed program"
  "$tmp/open|-Wl,-rpath,$tmp/open|writable by others|an installed program"
  "$tmp/open/inner|-Wl,-rpath,$tmp/open/inner|$tmp/open is writable by others|an installed program"
  "$tmp/open/link|-Wl,-rpath,$tmp/open/link|$tmp/open is writable by others|an installed program"
  "$tmp/own/link|-Wl,-rpath,$tmp/own/link|$tmp/open is writable by others|an installed program"
  "$tmp/missing|-Wl,-rpath,$tmp/missing|no such folder|an installed program"
  "/tmp (old RPATH)|-Wl,--disable-new-dtags,-rpath,/tmp|writable by others|an installed program"
)

n=0
for c in "${cases[@]}"; do
  IFS='|' read -r name option build_fault package_fault <<<"$c"
  n=$((n + 1))
  dir=$tmp/case$n
  mkdir "$dir"
  flags=()
  [[ $option != none ]] && flags=("$option")
  "$compiler" "$tmp/main.cpp" -o "$dir/program" "${flags[@]}"
  for mode in build package; do
    expected=$build_fault
    [[ $mode == package ]] && expected=$package_fault
    status=0
    out=$(bash "$here/searchpaths.sh" "$mode" "$dir" "$dir/program") || status=$?
    if [[ $expected == - ]]; then
      if [[ $status -eq 0 ]]; then
        pass "'$name' as a $mode's file: safe"
      else
        fail "'$name' as a $mode's file: taken for unsafe: $out"
      fi
    elif [[ $status -ne 0 && $out == *"FAIL: program: "*"$expected"* ]]; then
      pass "'$name' as a $mode's file: unsafe ($expected)"
    else
      fail "'$name' as a $mode's file: expected a fault '$expected', got status $status: $out"
    fi
  done
done

# The files named must be among those found: a half build cannot pass.
status=0
out=$(bash "$here/searchpaths.sh" build "$tmp/case1" "$tmp/case1/program" "$tmp/case1/gone") || status=$?
if [[ $status -ne 0 && $out == *"not found among the ELF files"*"case1/gone"* ]]; then
  pass "a file named but not built fails the check"
else
  fail "a file named but not built: status $status: $out"
fi
# An object file is no program: not checked, and so not counted as found.
"$compiler" -c "$tmp/main.cpp" -o "$tmp/case1/main.o"
status=0
out=$(bash "$here/searchpaths.sh" build "$tmp/case1" "$tmp/case1/main.o") || status=$?
if [[ $status -ne 0 ]]; then
  pass "an object file is not taken for a program"
else
  fail "an object file taken for a program: $out"
fi

tally "search path rules"
all_passed
