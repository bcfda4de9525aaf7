#!/usr/bin/env bash
# Shows the message box on a private Xvfb display, takes a screenshot of each
# box into shots/ (not committed) and answers each with a real key press,
# checking the result the box returned.
#
#   tests/ui/msgbox_shots.sh [BUILD_DIR] [DISPLAY]
#
# Needs Xvfb, xdotool and ImageMagick's import.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
show=${1:-$root/build-msgbox}/tests/ui/msgbox_show
screen=${2:-:99}
out=$root/shots
mkdir -p "$out"
source "$root/tests/support/kit.sh"
kit_temp zorkan-msgbox
trap 'stop "$xvfb_pid"; rm -rf "$tmp"' EXIT
xvfb_pid=""

start_xvfb "${screen#:}" "${screen#:}" || { echo "no Xvfb on $screen" >&2; exit 1; }
export DISPLAY=$xvfb_display QT_QPA_PLATFORM=xcb

# shot NAME FLAGS TEXT KEY EXPECTED: shows the box, photographs the screen,
# presses KEY and checks that the box returned EXPECTED.
shot() {
  local pid
  timeout 20 "$show" "$2" "$3" >"$tmp/result" &
  pid=$!
  timeout 10 xdotool search --sync --name 'Зоркан' >/dev/null
  sleep 1
  import -window root "$out/$1.png"
  xdotool key "$4"
  wait "$pid"
  check "$1 ($out/$1.png): what $4 returns" "$5" "$(cat "$tmp/result")"
}

shot msgbox-error 16 "$(printf 'Не удалось сохранить файл:\n/home/school/005-017.p')" Return 6
shot msgbox-question 292 'Прервать сеанс тестирования?' Escape 7
long='Вы ознакомлены с правилами участия в тестировании, с порядком выполнения заданий'
shot msgbox-three 3 "$long и с ограничением времени, и принимаете их без каких-либо оговорок?" Escape 2
shot msgbox-info 64 "$(printf 'Обнаружен одноимённый файл\n005-017.p\nЙод, ёж, щука, уступ, ДЦЩ')" Return 6
tally "message boxes"
all_passed
