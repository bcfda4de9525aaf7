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
source tests/support/kit.sh
kit_temp zorkan-installer
drive_c=$WINEPREFIX/drive_c
# No blank in it: the installer takes /D= unquoted, and wine quotes an
# argument that holds one.
target_win='C:\Зоркан-проба'
target="$drive_c/Зоркан-проба"
desktop="$drive_c/users/Public/Desktop/Зоркан.lnk"
regkey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorkan'
cleanup() { rm -rf "$tmp" "$target"; }
trap cleanup EXIT

listing() { (cd "$target" 2>/dev/null && find . -type f | sed 's|^\./||' | LC_ALL=C sort) || true; }

rm -rf "$target"
wine "$setup" /S "/D=$target_win" >/dev/null 2>&1
{ unzip -Z1 "$zip" | grep -v '/$' | sed 's|^zorkan/||'; echo "Удалить Зоркан.exe"; } |
  LC_ALL=C sort >"$tmp/expected"
listing >"$tmp/installed"
holds "every file of the zip is installed, and the uninstaller" \
  'diff "$tmp/expected" "$tmp/installed" >"$tmp/diff"'
holds "a folder for the protocols" '[[ -d "$target/Протоколы" ]]'
holds "a shortcut on the desktop" '[[ -f "$desktop" ]]'
# Its working folder, where the protocols go, is stored as UTF-16 text.
holds "the shortcut starts the program in the folder for the protocols" \
  'iconv -c -f UTF-16LE -t UTF-8 "$desktop" 2>/dev/null | grep -q "Зоркан-проба.Протоколы"'
holds "an entry for removal" 'wine reg query "$regkey" /v UninstallString 2>/dev/null | grep -q REG_SZ'

# What the school adds, then the removal.
cp "$target/Демо.tst" "$target/Физика.tst"
echo protocol >"$target/Протоколы/001-001.p"
wine "$target/Удалить Зоркан.exe" /S >/dev/null 2>&1
# The uninstaller runs from a copy of itself and returns at once.
wait_for 30 '[[ ! -e "$target/Удалить Зоркан.exe" && ! -e "$desktop" ]]' || true
printf '%s\n' Физика.tst Протоколы/001-001.p | LC_ALL=C sort >"$tmp/kept"
holds "removal leaves only the school's bank and protocol" \
  'listing | diff "$tmp/kept" - >"$tmp/diff"'
holds "removal takes the shortcut" '[[ ! -e "$desktop" ]]'
holds "removal takes the entry" '! wine reg query "$regkey" >/dev/null 2>&1'

all_passed || cat "$tmp/diff" 2>/dev/null || true
tally installer
all_passed
