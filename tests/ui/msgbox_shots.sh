#!/bin/sh
# Shows the message box on a private Xvfb display, takes a screenshot of each
# box into shots/ (not committed) and answers each with a real key press,
# checking the result the box returned.
#
#   tests/ui/msgbox_shots.sh [BUILD_DIR] [DISPLAY]
#
# Needs Xvfb, xdotool and ImageMagick's import.
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
SHOW=${1:-$ROOT/build-msgbox}/tests/ui/msgbox_show
SCREEN=${2:-:99}
OUT=$ROOT/shots
mkdir -p "$OUT"
RESULT=$(mktemp)

Xvfb "$SCREEN" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB; rm -f "$RESULT"' EXIT
export DISPLAY="$SCREEN" QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# shot NAME FLAGS TEXT KEY EXPECTED: shows the box, photographs the screen,
# presses KEY and checks that the box returned EXPECTED.
shot() {
  timeout 20 "$SHOW" "$2" "$3" >"$RESULT" &
  pid=$!
  timeout 10 xdotool search --sync --name 'Зоркан' >/dev/null
  sleep 1
  import -window root "$OUT/$1.png"
  xdotool key "$4"
  wait $pid
  got=$(cat "$RESULT")
  if [ "$got" != "$5" ]; then
    echo "$1: $4 gave $got, expected $5" >&2
    exit 1
  fi
  echo "$1: $OUT/$1.png, $4 gave $got"
}

shot msgbox-error 16 "$(printf 'Не удалось сохранить файл:\n/home/school/005-017.p')" Return 6
shot msgbox-question 292 'Прервать сеанс тестирования?' Escape 7
LONG='Вы ознакомлены с правилами участия в тестировании, с порядком выполнения заданий'
shot msgbox-three 3 "$LONG и с ограничением времени, и принимаете их без каких-либо оговорок?" Escape 2
shot msgbox-info 64 "$(printf 'Обнаружен одноимённый файл\n005-017.p\nЙод, ёж, щука, уступ, ДЦЩ')" Return 6
