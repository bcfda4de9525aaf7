# The kiosk session driven through the test plugin, shared by the kiosk
# session's tests (session.sh, package.sh, pristine.sh); sourced after
# ../support/kit.sh. The caller sets tmp (kit_temp), session_log and defines
# die.

session_pid=""
session_output() {  # the compositor's per-frame messages left out
  echo "--- session output ---"
  grep -v "Basic output test failed" "$session_log" 2>/dev/null | tail -n 40 || true
}

# The session's user: the compositor refuses to run as root.
if [[ $(id -u) -eq 0 ]]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  owner=nobody:nogroup
else
  as_user=()
  owner=$(id -u):$(id -g)
fi

# The session's runtime folder and the test plugin's FIFO and title file
# (see KeyFeedPlugin.cpp), owned by the session's user.
rt=$tmp/run
feed=$tmp/feed
mkdir -p "$rt" "$feed" "$tmp/home"
mkfifo "$feed/in"
chown -R "$owner" "$rt" "$feed" "$tmp/home"
chmod 700 "$rt"

run_as() { "${as_user[@]}" env XDG_RUNTIME_DIR="$rt" "$@"; }

# start_session LAUNCHER PLUGINS VAR=VALUE...: the login session as a display
# manager starts it, with a clean environment, in the background.
start_session() {
  local launcher=$1 plugins=$2 public=$tmp/public
  shift 2
  # The session's user may not reach into the source or build tree (a clone
  # in a private folder): the launcher and the test's plugins go as copies.
  mkdir -p "$public"
  if [[ "$launcher" != /usr/* ]]; then
    cp "$launcher" "$public/zorkan-session"
    launcher=$public/zorkan-session
  fi
  rm -rf "$public/plugins"
  cp -r "$plugins" "$public/plugins"
  plugins=$public/plugins
  chmod -R a+rX "$public"
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$tmp/home" LANG=C.UTF-8 XDG_RUNTIME_DIR="$rt" \
    WLR_RENDERER=pixman QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS="zorkankeyfeed:$feed" \
    "$@" "$launcher" >"$session_log" 2>&1 &
  session_pid=$!
}

# wait_session_end WHAT: the session ends by itself, with status 0.
wait_session_end() {
  local deadline=$((SECONDS + 10)) status=0
  while ((SECONDS <= deadline)) && kill -0 "$session_pid" 2>/dev/null; do sleep 0.1; done
  kill -0 "$session_pid" 2>/dev/null && die "$1: the session goes on after the program ended"
  wait "$session_pid" || status=$?
  session_pid=""
  check "$1: the session's exit status" 0 "$status"
}

stop_session() {  # on the way out, when something went wrong
  if [[ -n "$session_pid" ]] && kill -0 "$session_pid" 2>/dev/null; then
    kill "$session_pid" 2>/dev/null
    wait "$session_pid" 2>/dev/null || true
  fi
}

send() { echo "$*" >"$feed/in"; }
keys() { local k; for k in "$@"; do send key "$k"; sleep 0.04; done; }
typed() { send type "$1"; sleep 0.1; }
title() { cat "$feed/title" 2>/dev/null || true; }

wait_form() {  # wait_form TITLE WHAT
  local deadline=$((SECONDS + 15))
  while ((SECONDS <= deadline)); do
    if [[ "$(title)" == "$1" ]]; then
      pass "$2: '$1' is in front"
      return 0
    fi
    kill -0 "$session_pid" 2>/dev/null || die "$2: the session ended"
    sleep 0.05
  done
  die "$2: expected '$1' in front, found '$(title)'"
}

answer_yes() {  # the question box, focus on "Нет" at first
  wait_form "Зоркан" "$1"
  keys Shift+Tab Return
}

# protocol_value DUMP SECTION KEY: from the text of zorkan-prot dump.
protocol_value() {
  awk -v sec="[$2]" -v key="$3" '/^\[/ { here = ($0 == sec); next }
    here && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }' "$1"
}
