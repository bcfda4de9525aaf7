#!/usr/bin/env bash
# Checks faultfs.py, the shared folder that hangs or fails on command: each
# mode does to each kind of call what it says, a hanging call ends when the
# mode changes, the FS ends on SIGTERM even while a call hangs, and once it
# has ended the mount point is again the plain folder underneath.
#
#   faultfs_test.sh
#
# Needs root (or a user allowed to mount FUSE), /dev/fuse, python3-fusepy and
# fuse3. Prints PASS or FAIL per check; exits non-zero on any failure.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/mount.sh"
source "$here/../support/kit.sh"

kit_temp zorkan-faultfs
fs_dir=$tmp
trap 'share_cleanup; rm -rf "$fs_dir"' EXIT
trap 'exit 143' TERM INT HUP

[[ -c /dev/fuse ]] || { echo "FAIL: /dev/fuse is missing"; exit 1; }
/usr/bin/python3 -c 'import fusepy' 2>/dev/null ||
  { echo "FAIL: python3-fusepy is missing (scripts/deps installs it)"; exit 1; }

backing=$fs_dir/backing mnt=$fs_dir/mnt
mkdir -p "$backing" "$mnt"
echo "under the mount" >"$mnt/underneath.txt"
echo "hello" >"$backing/a.txt"
share_mount "$backing" "$mnt" || { echo "FAIL: faultfs did not mount"; exit 1; }
pass "faultfs mounted $backing on $mnt"

# The calls a program makes on a shared folder, each as a command.
call() {  # call KIND: runs one call on the mount
  case $1 in
    read) cat "$mnt/a.txt" ;;
    stat) stat -c %s "$mnt/a.txt" ;;
    list) ls "$mnt" ;;
    write-sync) echo "written" | dd of="$mnt/w.txt" conv=fsync status=none ;;
  esac
}

# outcome KIND: runs the call in the background and sets $got to how it went
# within 1.5 s: "passes", "fails: MESSAGE" or "blocks". A blocked call cannot
# be killed (the kernel waits for the FS to answer), so it is left to end when
# the mode changes; $blocked_pid names it.
outcome() {
  rm -f "$fs_dir/call.out" "$fs_dir/call.rc"
  (rc=0; call "$1" >"$fs_dir/call.out" 2>&1 || rc=$?; echo $rc >"$fs_dir/call.rc") </dev/null >/dev/null 2>&1 &
  blocked_pid=$!
  got="blocks"
  local i
  for i in $(seq 15); do
    if [[ -f "$fs_dir/call.rc" ]]; then
      wait "$blocked_pid" || true
      if [[ "$(cat "$fs_dir/call.rc")" == 0 ]]; then
        got="passes"
      else
        got="fails: $(sed 's/.*: //' "$fs_dir/call.out" | head -n 1)"
      fi
      return
    fi
    sleep 0.1
  done
}

# released: a blocked call ends with status 0 within 3 s of the mode ok.
released() {
  share_mode ok
  local i
  for i in $(seq 30); do
    if [[ -f "$fs_dir/call.rc" ]]; then
      wait "$blocked_pid" || true
      [[ "$(cat "$fs_dir/call.rc")" == 0 ]]
      return
    fi
    sleep 0.1
  done
  return 1
}

# mode | call | what happens within 1.5 s
while IFS='|' read -r mode kind expected; do
  mode=$(echo $mode) kind=$(echo $kind) expected=$(echo $expected)
  share_mode $mode
  outcome "$kind"
  if [[ "$got" == "$expected" ]]; then
    pass "$mode: $kind $got"
  else
    fail "$mode: $kind: expected '$expected', got '$got'"
  fi
  if [[ "$got" == blocks ]]; then
    if released; then pass "$mode: $kind ends once the mode is ok"; else fail "$mode: $kind still hangs after the mode ok"; fi
  fi
  share_mode ok
done <<'EOF'
ok              | read       | passes
ok              | list       | passes
ok              | write-sync | passes
hang            | read       | blocks
hang            | stat       | blocks
hang            | list       | blocks
hang            | write-sync | blocks
hang-fsync      | stat       | passes
hang-fsync      | list       | passes
hang-fsync      | write-sync | blocks
fail EIO        | read       | fails: Input/output error
fail EIO        | list       | fails: Input/output error
fail ENOTCONN   | stat       | fails: Transport endpoint is not connected
fail ESTALE     | write-sync | fails: Stale file handle
EOF

# What passed through reached the folder behind the mount.
if [[ "$(cat "$backing/w.txt" 2>/dev/null)" == "written" ]]; then
  pass "a write through the mount reached the backing folder"
else
  fail "the backing folder holds '$(cat "$backing/w.txt" 2>/dev/null)' instead of the written line"
fi

# Ended while a call hangs: the call fails rather than hanging for ever, the
# process ends and the mount goes.
share_mode hang
outcome read
check_pid=$fs_pid
kill -TERM "$fs_pid"
ended=no
for _ in $(seq 50); do
  if ! kill -0 "$check_pid" 2>/dev/null; then ended=yes; break; fi
  sleep 0.1
done
[[ $ended == yes ]] && pass "SIGTERM ends the FS while a call hangs ($got)" || fail "the FS outlives SIGTERM by 5 s"
call_rc=""
for _ in $(seq 30); do
  [[ -f "$fs_dir/call.rc" ]] && { call_rc=$(cat "$fs_dir/call.rc"); break; }
  sleep 0.1
done
[[ -n "$call_rc" && "$call_rc" != 0 ]] && pass "the hanging call failed when the FS ended" ||
  fail "the hanging call: status '$call_rc' after the FS ended"
share_stop
if share_mounted "$(realpath "$mnt")"; then
  fail "the mount is still there"
else
  pass "no mount is left"
fi
check=$(ls "$mnt")
[[ "$check" == "underneath.txt" ]] && pass "the mount point is the plain folder again" ||
  fail "the mount point shows '$check'"

tally faultfs
all_passed
