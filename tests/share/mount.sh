# Mounting and unmounting faultfs.py beside this file; sourced by the scripts
# here. The caller sets $fs_dir (a folder of its own for the control file and
# the log) and traps its exit to call share_cleanup.
#
#   share_mount BACKING MOUNTPOINT   mounts in mode ok; sets $fs_pid
#   share_mode MODE...               switches: ok | hang | hang-fsync | fail ERRNO
#   share_stop                       releases every hang, unmounts, ends the FS
#
# Nothing here ever touches the mount itself (a hanging mode would block the
# script too): whether it is mounted is read from /proc/self/mountinfo.

share_fs_script=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/faultfs.py
fs_pid="" fs_mountpoint=""

share_mounted() {  # share_mounted MOUNTPOINT: a FUSE mount sits there
  awk -v m="$1" '$5 == m && $0 ~ / - fuse / { found = 1 } END { exit !found }' /proc/self/mountinfo
}

share_mode() { echo "$*" >"$fs_dir/control"; }

share_mount() {
  local backing=$1 mountpoint i
  mountpoint=$(realpath "$2")
  share_mode ok
  /usr/bin/python3 "$share_fs_script" "$backing" "$mountpoint" "$fs_dir/control" \
    --log "$fs_dir/calls.log" >>"$fs_dir/faultfs.out" 2>&1 &
  fs_pid=$!
  fs_mountpoint=$mountpoint
  for i in $(seq 50); do
    share_mounted "$mountpoint" && return 0
    kill -0 "$fs_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$fs_dir/faultfs.out" >&2
  return 1
}

share_detach() {  # lazily, as an administrator's unmount under a running program
  fusermount3 -u -z "$1" 2>/dev/null || umount -l "$1" 2>/dev/null || true
}

share_stop() {
  [[ -n "$fs_pid" ]] || return 0
  share_mode ok
  share_detach "$fs_mountpoint"
  kill -TERM "$fs_pid" 2>/dev/null || true
  local i
  for i in $(seq 50); do
    kill -0 "$fs_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$fs_pid" 2>/dev/null || true
  wait "$fs_pid" 2>/dev/null || true
  fs_pid="" fs_mountpoint=""
}

share_cleanup() {
  share_stop
  # Whatever else was mounted under the caller's folder goes as well.
  local m
  for m in $(awk -v d="$fs_dir" 'index($5, d) == 1 { print $5 }' /proc/self/mountinfo); do
    share_detach "$m"
  done
}
