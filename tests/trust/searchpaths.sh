#!/usr/bin/env bash
# The library search paths (RUNPATH and RPATH) of every ELF program and
# shared library under a folder.
#
#   searchpaths.sh build BUILD [FILE...]    the files of a build
#   searchpaths.sh package ROOT [FILE...]   the files of an unpacked package
#
# The loader takes an empty entry for the current folder, a relative one
# from the current folder, and "$ORIGIN" from the file's own folder: at a
# school a program starts in the shared protocols' folder, and a copy of it
# may lie anywhere, so none of these may appear. In a build an absolute entry
# is allowed only into a folder that no other account can write (its own
# owner's, not writable by group or others, and so up to "/"); installed
# programs need no search path at all. The FILEs must be among the ELF files
# found (so that a missing or half build cannot pass). Prints PASS or FAIL
# per check; exits non-zero on a failure.
set -euo pipefail

if [[ $# -lt 2 || ($1 != build && $1 != package) ]]; then
  echo "usage: $0 build|package FOLDER [FILE...]" >&2
  exit 2
fi
mode=$1
root=$(realpath "$2")
shift 2
source "$(dirname "$0")/../support/kit.sh"
kit_temp zorkan-searchpaths
trap 'rm -rf "$tmp"' EXIT

# An ELF program or shared library (not an object file): its magic and
# e_type (2 = executable, 3 = shared object or position-independent program).
is_linked_elf() {
  local head
  head=$(od -An -tx1 -N18 "$1" 2>/dev/null | tr -d ' \n')
  [[ ${head:0:8} == 7f454c46 && (${head:32:4} == 0200 || ${head:32:4} == 0300) ]]
}

# Why an absolute folder is unsafe to search, empty when it is safe: it and
# every folder above it must belong to root or to the file's owner and be
# writable by nobody else; a folder above it may be writable by all with the
# sticky bit (as /tmp), which keeps others from replacing what lies in it. A
# link on the way must belong to them too, and where it leads is checked the
# same way.
unsafe_folder() {
  local folder=$1 owner=$2
  [[ -d "$folder" ]] || { echo "no such folder"; return; }
  unsafe_chain "$folder" "$owner"
  [[ "$(realpath "$folder")" == "$folder" ]] || unsafe_chain "$(realpath "$folder")" "$owner"
}
unsafe_chain() {
  local folder=$1 owner=$2 type mode uid below=no
  while :; do
    IFS='|' read -r type mode uid < <(stat -c '%F|%a|%u' "$folder")
    if [[ $uid != 0 && $uid != "$owner" ]]; then echo "$folder belongs to uid $uid"; return; fi
    if [[ $type == directory ]] && (((8#$mode & 8#022) != 0)) &&
      [[ $below == no || $(((8#$mode & 8#1000) == 0)) == 1 ]]; then
      echo "$folder is writable by others ($mode)"
      return
    fi
    [[ $folder == / ]] && return
    folder=$(dirname "$folder")
    below=yes
  done
}

# The entries of one file's RUNPATH and RPATH, one a line ("" for an empty one).
search_entries() {
  readelf -d "$1" 2>/dev/null | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p' |
    while IFS= read -r list; do
      # Each entry on a line of its own, empty ones too (":a::b:" has five).
      printf '%s\n' "$list" | awk -F: '{ for (i = 1; i <= NF; ++i) print $i; if (NF == 0) print "" }'
    done
}

# Why the entry is unsafe, empty when it is not.
entry_fault() {
  local entry=$1 file=$2
  if [[ $mode == package ]]; then echo "an installed program needs no search path"; return; fi
  # shellcheck disable=SC2016  # the loader's "$ORIGIN", not the shell's
  case $entry in
    '') echo "empty: the current folder" ;;
    *'$ORIGIN'* | *'${ORIGIN}'*) echo "the file's own folder" ;;
    /*) unsafe_folder "$entry" "$(stat -c %u "$file")" ;;
    *) echo "relative: from the current folder" ;;
  esac
}

found=()
while IFS= read -r -d '' file; do
  is_linked_elf "$file" && found+=("$file")
done < <(find "$root" -type f -print0)

for file in "$@"; do
  file=$(realpath "$file")
  if printf '%s\n' "${found[@]}" | grep -qxF "$file"; then
    pass "among the files checked: ${file#"$root"/}"
  else
    fail "not found among the ELF files under $root: $file"
  fi
done

bad=0
for file in "${found[@]}"; do
  while IFS= read -r entry; do
    why=$(entry_fault "$entry" "$file")
    if [[ -n $why ]]; then
      fail "${file#"$root"/}: search path entry '$entry': $why"
      bad=$((bad + 1))
    fi
  done < <(search_entries "$file")
done
((bad == 0)) && pass "no unsafe search path in ${#found[@]} ELF files under $root"

tally "search paths"
all_passed
