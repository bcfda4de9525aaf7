#!/usr/bin/env bash
# zorkan-station on test roots (ZORKAN_ROOT): a station made ready by
# "setup --autologin" for each login manager, its settings read back by a
# parser other than the command's own (LightDM's own "lightdm --show-config"
# where LightDM is installed, Python's configparser for SDDM and GDM), undo
# leaving the managers' files as they were; then "check" on a ready station
# and on stations broken one way each (a table).
#
#   station.sh BUILD
#
# BUILD is the build folder (zorkan-bank and the demo bank made). As root
# (accounts are made with useradd --prefix, rights are tried with setpriv);
# exits 77 (skipped) otherwise. Prints PASS or FAIL per check.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 BUILD" >&2
  exit 2
fi
if [[ $(id -u) -ne 0 ]]; then
  echo "SKIP: not root (accounts and rights need root)"
  exit 77
fi
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
packaging=$here/../../packaging
export LC_ALL=C.UTF-8
export ZORKAN_SESSION=$packaging/zorkan-session ZORKAN_BANK=$build/tools/zorkan-bank
station=$packaging/zorkan-station
user=pupil

source "$here/../support/kit.sh"
kit_temp zorkan-station
chmod 755 "$tmp"  # the station's account must reach into the roots
trap 'rm -rf "$tmp"' EXIT

# A system as the package and a login manager leave it, with no station
# account and no automatic login: make_root DIR MANAGER.
make_root() {
  local r=$1 manager=$2
  mkdir -p "$r"/etc/{zorkan,X11} "$r"/var/lib/zorkan/banks "$r"/usr/{bin,sbin} \
    "$r"/usr/share/X11/xkb/{symbols,rules} "$r"/usr/share/wayland-sessions "$r/home"
  chmod 755 "$r"
  # The machine's accounts, so that the new one gets a number of its own.
  cp /etc/passwd /etc/group /etc/shadow /etc/gshadow /etc/login.defs "$r/etc/"
  cp "$packaging/kiosk.conf" "$r/etc/zorkan/"
  cp "$packaging/zorkan-kiosk.desktop" "$r/usr/share/wayland-sessions/zorkan.desktop"
  cp "$build/src/app/Демо.tst" "$r/var/lib/zorkan/banks/"
  mkdir -m 1777 "$r/var/lib/zorkan/protocols"
  cp /usr/share/X11/xkb/symbols/{us,ru} "$r/usr/share/X11/xkb/symbols/"
  cp /usr/share/X11/xkb/rules/evdev.lst "$r/usr/share/X11/xkb/rules/"
  printf '#!/bin/sh\n' >"$r/usr/bin/cage"
  chmod 755 "$r/usr/bin/cage"
  case $manager in
    lightdm)
      mkdir -p "$r/usr/share/lightdm/lightdm.conf.d" "$r/etc/lightdm"
      printf '[Seat:*]\ngreeter-session=lightdm-greeter\nsession-wrapper=/etc/X11/Xsession\n' \
        >"$r/usr/share/lightdm/lightdm.conf.d/01_debian.conf"
      printf '[LightDM]\n#sessions-directory=\n\n[Seat:*]\n#autologin-user=\n' >"$r/etc/lightdm/lightdm.conf"
      manager_bin=/usr/sbin/lightdm
      ;;
    sddm)
      mkdir -p "$r/usr/lib/sddm/sddm.conf.d"
      printf '[Autologin]\nRelogin=false\n' >"$r/usr/lib/sddm/sddm.conf.d/00-defaults.conf"
      manager_bin=/usr/bin/sddm
      ;;
    gdm3)
      mkdir -p "$r/etc/gdm3"
      # As Debian ships it, with an automatic login the technician set once.
      printf '%s\n' '# GDM configuration storage' '' '[daemon]' \
        '# Uncomment the line below to force the login screen to use Xorg' '#WaylandEnable=false' '' \
        '# Enabling automatic login' '#  AutomaticLoginEnable = true' 'AutomaticLogin = olduser' '' \
        '[security]' '' '[xdmcp]' '' '[chooser]' '' '[debug]' '#Enable=true' >"$r/etc/gdm3/daemon.conf"
      manager_bin=/usr/sbin/gdm3
      ;;
  esac
  printf '#!/bin/sh\n' >"$r$manager_bin"
  chmod 755 "$r$manager_bin"
  echo "$manager_bin" >"$r/etc/X11/default-display-manager"
}

in_root() {  # in_root ROOT COMMAND...
  ZORKAN_ROOT=$1 "${@:2}"
}

# The [SECTION] KEY of key files read one over another, by Python's parser.
py_ini() {  # py_ini SECTION KEY FILE...
  python3 - "$@" <<'PY'
import configparser, sys
section, key, files = sys.argv[1], sys.argv[2], sys.argv[3:]
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(files)
print(parser.get(section, key, fallback=""))
PY
}

# The settings LightDM itself takes from the root's files.
lightdm_value() {  # lightdm_value ROOT KEY
  XDG_DATA_DIRS=$1/usr/share XDG_CONFIG_DIRS=$1/etc:$1/etc/xdg \
    lightdm --show-config -c "$1/etc/lightdm/lightdm.conf" 2>&1 |
    sed -n "s/^[A-Z ]  $2=//p"
}

# What the manager's settings say of the automatic login: "USER SESSION".
read_back() {  # read_back MANAGER ROOT
  local r=$2
  case $1 in
    lightdm) echo "$(lightdm_value "$r" autologin-user) $(lightdm_value "$r" autologin-session)" ;;
    sddm)
      local files=("$r"/usr/lib/sddm/sddm.conf.d/*.conf "$r"/etc/sddm.conf.d/*.conf)
      echo "$(py_ini Autologin User "${files[@]}") $(py_ini Autologin Session "${files[@]}")"
      ;;
    gdm3)
      local on
      on=$(py_ini daemon AutomaticLoginEnable "$r/etc/gdm3/daemon.conf")
      [[ $on == true ]] || { echo "off"; return; }
      echo "$(py_ini daemon AutomaticLogin "$r/etc/gdm3/daemon.conf")" \
        "$(py_ini User Session "$r/var/lib/AccountsService/users/$user")"
      ;;
  esac
}

# The login managers' own files, to see them untouched by setup and undo.
manager_files() {
  (cd "$1" && find etc usr -path '*sddm*' -o -path '*lightdm*' -o -path '*gdm3*' -o \
    -path '*AccountsService*' | sort | while read -r f; do
    [[ -f "$f" ]] && echo "$f $(md5sum <"$f")" || true
  done)
}

echo "--- setup --autologin and undo, for each login manager"
declare -A expected_session=([lightdm]="$user zorkan" [sddm]="$user zorkan.desktop" [gdm3]="$user zorkan")
for manager in lightdm sddm gdm3; do
  r=$tmp/$manager
  make_root "$r" "$manager"
  before=$(manager_files "$r")
  out=$(in_root "$r" "$station" setup --user "$user" --autologin 2>&1) || fail "$manager: setup failed: $out"
  check "$manager: the station's account" "$user" "$(awk -F: -v u="$user" '$1 == u { print $1 }' "$r/etc/passwd")"
  [[ -d "$r/home/$user" ]] && pass "$manager: the account's home is made" || fail "$manager: no home $r/home/$user"
  if [[ $manager == lightdm ]] && ! command -v lightdm >/dev/null; then
    echo "NOTE: no lightdm on this machine: its settings are not read back by LightDM"
  else
    check "$manager: the automatic login as the manager reads it" "${expected_session[$manager]}" \
      "$(read_back "$manager" "$r")"
  fi
  # Again: the same settings, no second account.
  in_root "$r" "$station" setup --user "$user" --autologin >/dev/null 2>&1 || fail "$manager: setup again failed"
  check "$manager: accounts named $user after setup twice" 1 "$(grep -c "^$user:" "$r/etc/passwd")"
  [[ $manager == lightdm ]] && ! command -v lightdm >/dev/null ||
    check "$manager: the automatic login after setup twice" "${expected_session[$manager]}" "$(read_back "$manager" "$r")"
  out=$(in_root "$r" "$station" check 2>&1) && pass "$manager: check passes on the station set up" ||
    fail "$manager: check fails on the station set up: $out"
  in_root "$r" "$station" setup --undo >/dev/null 2>&1 || fail "$manager: setup --undo failed"
  check "$manager: the managers' files after undo" "$before" "$(manager_files "$r")"
  if out=$(in_root "$r" "$station" check --user "$user" 2>&1); then
    fail "$manager: check passes after undo"
  else
    check "$manager: check after undo" "[НЕТ] автоматический вход не настроен (zorkan-station setup --autologin)" \
      "$(grep '^\[НЕТ\]' <<<"$out")"
  fi
done
if [[ "$(read_back gdm3 "$tmp/gdm3")" != "off" ]]; then
  fail "gdm3: an automatic login is left after undo"
else
  pass "gdm3: no automatic login after undo"
fi

echo "--- check on a ready station and on stations broken one way each"
for manager in lightdm sddm gdm3; do
  make_root "$tmp/ready-$manager" "$manager"
  in_root "$tmp/ready-$manager" "$station" setup --user "$user" --autologin >/dev/null
done
# Another group of the account's (a class's), for rights given to a group.
echo "class:x:2999:$user" >>"$tmp/ready-lightdm/etc/group"

banks=var/lib/zorkan/banks protocols=var/lib/zorkan/protocols conf=etc/zorkan/kiosk.conf
# MANAGER | what is done to the ready station (in its root) | the [НЕТ] lines that
# check --user $user must print (none: the station is ready)
cases=(
  "lightdm|:|"
  "lightdm|rm $banks/*.tst|[НЕТ] в папке банков /var/lib/zorkan/banks нет ни одного банка (*.tst)"
  "lightdm|rm -r $banks|[НЕТ] папка банков /var/lib/zorkan/banks: её нет"
  "lightdm|echo junk >$banks/Физика.TST|[НЕТ] банк Физика.TST: это не банк теста или он повреждён"
  "lightdm|chmod 600 $banks/Демо.tst|[НЕТ] банк Демо.tst: учётная запись $user не может его прочесть\n[НЕТ] в папке банков /var/lib/zorkan/banks нет ни одного банка (*.tst)"
  "lightdm|mkdir -p srv && mv $banks srv/ && sed -i 's,^BANKS=.*,BANKS=/srv/banks,' $conf|"
  "lightdm|sed -i 's,^BANKS=.*,BANKS=/srv/banks,' $conf|[НЕТ] папка банков /srv/banks: её нет"
  "lightdm|chmod 755 $protocols|[НЕТ] папка протоколов /var/lib/zorkan/protocols: учётная запись $user не может писать в неё"
  "lightdm|chown root:2999 $protocols && chmod 1770 $protocols|"
  "lightdm|chown root:2999 $protocols && chmod 1760 $protocols|[НЕТ] папка протоколов /var/lib/zorkan/protocols: учётная запись $user не может писать в неё"
  "lightdm|rmdir $protocols|[НЕТ] папка протоколов /var/lib/zorkan/protocols: её нет"
  "lightdm|rm usr/share/X11/xkb/symbols/ru|[НЕТ] раскладка клавиатуры ru: её нет в /usr/share/X11/xkb/symbols (пакет xkb-data)"
  "lightdm|echo LAYOUT_SWITCH=grp:nonsense >>$conf|[НЕТ] переключатель раскладок grp:nonsense: его нет в /usr/share/X11/xkb/rules/evdev.lst"
  "lightdm|rm usr/bin/cage|[НЕТ] композитор cage: его нет (пакет cage)"
  "lightdm|rm usr/sbin/lightdm etc/X11/default-display-manager|[НЕТ] менеджер входа: нет ни GDM, ни LightDM, ни SDDM"
  "lightdm|sed -i 's,^#sessions-directory=.*,sessions-directory=/usr/share/xsessions,' etc/lightdm/lightdm.conf|[НЕТ] LightDM не показывает сеанс «Зоркан — тестирование» (/usr/share/wayland-sessions/zorkan.desktop)"
  "lightdm|rm usr/share/wayland-sessions/zorkan.desktop|[НЕТ] LightDM не показывает сеанс «Зоркан — тестирование» (/usr/share/wayland-sessions/zorkan.desktop)"
  "lightdm|ZORKAN_ROOT=\$PWD $station setup --undo >/dev/null|[НЕТ] автоматический вход не настроен (zorkan-station setup --autologin)"
  "lightdm|echo autologin-session=gnome >>etc/lightdm/lightdm.conf|[НЕТ] автоматический вход: $user в сеанс gnome, а нужен $user в сеанс zorkan"
  "lightdm|sed -i '/^$user:/d' etc/passwd|[НЕТ] учётной записи станции $user нет (zorkan-station setup)\n[НЕТ] папка протоколов /var/lib/zorkan/protocols: право на запись не проверено (нет учётной записи станции)"
  "sddm|:|"
  "sddm|printf '[Wayland]\nSessionDir=/usr/share/xsessions\n' >etc/sddm.conf|[НЕТ] SDDM не показывает сеанс «Зоркан — тестирование» (/usr/share/wayland-sessions/zorkan.desktop)"
  "sddm|printf '[Autologin]\nUser=other\n' >etc/sddm.conf|[НЕТ] автоматический вход: other в сеанс zorkan, а нужен $user в сеанс zorkan"
  "sddm|printf '[Autologin]\nSession=plasma.desktop\n' >etc/sddm.conf|[НЕТ] автоматический вход: $user в сеанс plasma, а нужен $user в сеанс zorkan"
  "gdm3|:|"
  "gdm3|sed -i 's,^#WaylandEnable=false,WaylandEnable=false,' etc/gdm3/daemon.conf|[НЕТ] GDM не показывает сеанс «Зоркан — тестирование» (/usr/share/wayland-sessions/zorkan.desktop)"
  "gdm3|rm var/lib/AccountsService/users/$user|[НЕТ] автоматический вход: $user в сеанс -, а нужен $user в сеанс zorkan"
)
for case in "${cases[@]}"; do
  IFS='|' read -r manager action expected <<<"$case"
  r=$tmp/case
  rm -rf "$r"
  cp -a "$tmp/ready-$manager" "$r"
  (cd "$r" && eval "$action") || fail "$manager, $action: the station could not be broken"
  status=0
  out=$(in_root "$r" "$station" check --user "$user" 2>&1) || status=$?
  expected=$(printf '%b' "$expected")
  check "$manager, $action: the [НЕТ] lines" "$expected" "$(grep '^\[НЕТ\]' <<<"$out" || true)"
  if [[ -z "$expected" ]]; then
    check "$manager, $action: the exit status" 0 "$status"
    check "$manager, $action: the last line" "Станция готова." "$(tail -n 1 <<<"$out")"
  else
    check "$manager, $action: the exit status" 1 "$status"
  fi
done

echo "--- the command line"
# ARGUMENTS | exit status expected
usages=("|2" "fix|2" "check --autologin|2" "setup --user|2" "setup --user 'a b'|2"
  "setup --undo --autologin|2" "--help|0")
for usage in "${usages[@]}"; do
  IFS='|' read -r args expected <<<"$usage"
  status=0
  eval "in_root \"$tmp/case\" \"$station\" $args" >/dev/null 2>&1 || status=$?
  check "zorkan-station $args: exit status" "$expected" "$status"
done

tally station
all_passed
