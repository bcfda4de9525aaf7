#!/usr/bin/env bash
# The Windows installer under wine, run silently as a technician would run
# it: the zip's folder lands whole in a folder with a Russian name, with the
# folder for protocols, the shortcuts and the entry for removal; the
# uninstaller then takes all of that away and leaves what the school put
# there (a bank beside the program, a protocol).
#
#   tests/windows/installer.sh SETUP_EXE ZIP
set -euo pipefail
cd "$(dirname "$0")/../.."
setup=$(realpath "$1")
zip=$(realpath "$2")
source scripts/lib/wine-env
tmp=$(mktemp -d)
drive_c=$WINEPREFIX/drive_c
# No blank in it: the installer takes /D= unquoted, and wine quotes an
# argument that holds one.
target_win='C:\Зоркан-проба'
target="$drive_c/Зоркан-проба"
desktop="$drive_c/users/Public/Desktop/Зоркан.lnk"
regkey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorkan'
cleanup() { rm -rf "$tmp" "$target"; }
trap cleanup EXIT

passes=0 failures=0
pass() { echo "PASS: $*"; passes=$((passes + 1)); }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { if eval "$2"; then pass "$1"; else fail "$1"; fi; }
# Waits up to 30 s for a condition (the uninstaller runs from a copy of
# itself and returns at once).
wait_for() { for _ in $(seq 150); do eval "$1" && return 0; sleep 0.2; done; return 1; }
listing() { (cd "$target" 2>/dev/null && find . -type f | sed 's|^\./||' | LC_ALL=C sort) || true; }

rm -rf "$target"
wine "$setup" /S "/D=$target_win" >/dev/null 2>&1
{ unzip -Z1 "$zip" | grep -v '/$' | sed 's|^zorkan/||'; echo "Удалить Зоркан.exe"; } |
  LC_ALL=C sort >"$tmp/expected"
listing >"$tmp/installed"
check "every file of the zip is installed, and the uninstaller" \
  'diff "$tmp/expected" "$tmp/installed" >"$tmp/diff"'
check "a folder for the protocols" '[[ -d "$target/Протоколы" ]]'
check "a shortcut on the desktop" '[[ -f "$desktop" ]]'
# Its working folder, where the protocols go, is stored as UTF-16 text.
check "the shortcut starts the program in the folder for the protocols" \
  'iconv -c -f UTF-16LE -t UTF-8 "$desktop" 2>/dev/null | grep -q "Зоркан-проба.Протоколы"'
check "an entry for removal" 'wine reg query "$regkey" /v UninstallString 2>/dev/null | grep -q REG_SZ'

# What the school adds, then the removal.
cp "$target/Демо.tst" "$target/Физика.tst"
echo protocol >"$target/Протоколы/001-001.p"
wine "$target/Удалить Зоркан.exe" /S >/dev/null 2>&1
wait_for '[[ ! -e "$target/Удалить Зоркан.exe" && ! -e "$desktop" ]]' || true
printf '%s\n' Физика.tst Протоколы/001-001.p | LC_ALL=C sort >"$tmp/kept"
check "removal leaves only the school's bank and protocol" \
  'listing | diff "$tmp/kept" - >"$tmp/diff"'
check "removal takes the shortcut" '[[ ! -e "$desktop" ]]'
check "removal takes the entry" '! wine reg query "$regkey" >/dev/null 2>&1'

[[ $failures -eq 0 ]] || cat "$tmp/diff" 2>/dev/null || true
echo "installer: $passes passed, $failures failed"
[[ $failures -eq 0 ]]
