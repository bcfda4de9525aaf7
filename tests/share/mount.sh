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
  echo "$fs_pid" >"$fs_dir/fs.pid"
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
  rm -f "$fs_dir/fs.pid"
  fs_pid="" fs_mountpoint=""
}

# share_cleanup [DIR]: what share_stop does, for the FS started with DIR
# (default $fs_dir) as its folder, even from another shell than the one that
# started it; and every mount under DIR goes too.
share_cleanup() {
  local dir=${1:-$fs_dir} m pid
  echo ok >"$dir/control" 2>/dev/null || true
  for m in $(awk -v d="$dir/" 'index($5, d) == 1 { print $5 }' /proc/self/mountinfo); do
    share_detach "$m"
  done
  pid=$(cat "$dir/fs.pid" 2>/dev/null || true)
  if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    for m in $(seq 30); do kill -0 "$pid" 2>/dev/null && sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$dir/fs.pid"
}
