# Shared by the project's scripts: packages, build folders, Wine and Xvfb.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${OSTR_BUILD:-$ROOT/build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
NATIVE_BUILD="$BUILD/native"
WIN_BUILD="$BUILD/win"
JOBS="$(nproc 2>/dev/null || echo 4)"

BUILD_PACKAGES="cmake make g++ googletest g++-mingw-w64-x86-64"
WINE_PACKAGES="wine wine64 xvfb xauth x11-utils fonts-wqy-microhei"

say() { printf '== %s\n' "$*" >&2; }

# Installs the Debian packages among "$@" that are not installed yet.
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq </dev/null >/dev/null || true
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >/dev/null
}

build_all() {
  ensure_packages $BUILD_PACKAGES
  say "native build in $NATIVE_BUILD"
  cmake -S "$ROOT" -B "$NATIVE_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$NATIVE_BUILD" -j "$JOBS"
  say "Windows build in $WIN_BUILD"
  cmake -S "$ROOT" -B "$WIN_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" >/dev/null
  cmake --build "$WIN_BUILD" -j "$JOBS"
}

# --- Wine -----------------------------------------------------------------

wine_env() {
  export WINEPREFIX="${WINEPREFIX_OVERRIDE:-$BUILD/wineprefix}"
  export WINEDEBUG=-all
  # Our own tasklist and find stand in for Wine's (see tools/).
  export WINEDLLOVERRIDES="mscoree,mshtml=;tasklist.exe,find.exe=n"
  export WINEARCH=win64
}

# Starts a persistent wineserver on the prefix and makes the prefix ready:
# no window manager waits, CJK glyphs for captions and boxes, the project's
# stand-in commands in system32. A new prefix and a reused one end in the
# same state: Wine's services and one desktop process up, their output going
# nowhere, and the desktop held for as long as the server runs.
wine_up() {
  wine_env
  mkdir -p "$WINEPREFIX"
  wineserver -p </dev/null >/dev/null 2>&1 || true
  # One boot either way. On a new prefix Wine's loader makes and boots it for
  # the first command it runs, so "wineboot -i" on top of that booted it a
  # second time: two service managers. Booting now, with the output going
  # nowhere, also keeps the services from being started later by a test,
  # which they would then hold up by inheriting its output pipe.
  wine wineboot </dev/null >/dev/null 2>&1 || true
  if [ ! -f "$WINEPREFIX/.ostr-ready" ]; then
    say "preparing Wine prefix $WINEPREFIX"
    local reg="$BUILD/ostr-prefix.reg"
    cat >"$reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"SimSun"="WenQuanYi Micro Hei"
"NSimSun"="WenQuanYi Micro Hei"
"Microsoft YaHei"="WenQuanYi Micro Hei"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]
"Tahoma"=hex(7):77,00,71,00,79,00,2d,00,6d,00,69,00,63,00,72,00,6f,00,68,00,65,00,69,00,2e,00,74,00,74,00,63,00,2c,00,57,00,65,00,6e,00,51,00,75,00,61,00,6e,00,59,00,69,00,20,00,4d,00,69,00,63,00,72,00,6f,00,20,00,48,00,65,00,69,00,00,00,00,00
"MS Shell Dlg"=hex(7):77,00,71,00,79,00,2d,00,6d,00,69,00,63,00,72,00,6f,00,68,00,65,00,69,00,2e,00,74,00,74,00,63,00,2c,00,57,00,65,00,6e,00,51,00,75,00,61,00,6e,00,59,00,69,00,20,00,4d,00,69,00,63,00,72,00,6f,00,20,00,48,00,65,00,69,00,00,00,00,00
"MS Shell Dlg 2"=hex(7):77,00,71,00,79,00,2d,00,6d,00,69,00,63,00,72,00,6f,00,68,00,65,00,69,00,2e,00,74,00,74,00,63,00,2c,00,57,00,65,00,6e,00,51,00,75,00,61,00,6e,00,59,00,69,00,20,00,4d,00,69,00,63,00,72,00,6f,00,20,00,48,00,65,00,69,00,00,00,00,00
"Microsoft Sans Serif"=hex(7):77,00,71,00,79,00,2d,00,6d,00,69,00,63,00,72,00,6f,00,68,00,65,00,69,00,2e,00,74,00,74,00,63,00,2c,00,57,00,65,00,6e,00,51,00,75,00,61,00,6e,00,59,00,69,00,20,00,4d,00,69,00,63,00,72,00,6f,00,20,00,48,00,65,00,69,00,00,00,00,00
REG
    wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1 || true
    touch "$WINEPREFIX/.ostr-ready"
  fi
  install_standins
  desktop_hold_up
}

DESKTOP_HOLD_PID=""
# Keeps Wine's desktop in use until the server ends (tests/support/
# desktop_hold.cpp says why), once the program is built; waits until the
# desktop is up.
desktop_hold_up() {
  local exe="$WIN_BUILD/tests/desktop_hold.exe"
  [ -f "$exe" ] || return 0
  local ready="$WINEPREFIX/.ostr-desktop-held"
  rm -f "$ready"
  wine "$exe" "Z:${ready//\//\\}" </dev/null >/dev/null 2>&1 &
  DESKTOP_HOLD_PID=$!
  local _
  for _ in $(seq 1 300); do
    [ -f "$ready" ] && return 0
    kill -0 "$DESKTOP_HOLD_PID" 2>/dev/null || break
    sleep 0.1
  done
  say "the desktop could not be held: window tests may each wait for a desktop of their own"
  return 0
}

# Puts the project's stand-in commands into the prefix, when they are built.
install_standins() {
  local sys32="$WINEPREFIX/drive_c/windows/system32" exe
  for exe in tasklist.exe find.exe; do
    if [ -f "$WIN_BUILD/tools/$exe" ]; then
      cp -f "$WIN_BUILD/tools/$exe" "$sys32/$exe"
    fi
  done
}

wine_down() {
  wine_env
  wineserver -k </dev/null >/dev/null 2>&1 || true
  if [ -n "$DESKTOP_HOLD_PID" ]; then
    wait "$DESKTOP_HOLD_PID" 2>/dev/null || true
    DESKTOP_HOLD_PID=""
  fi
}

# --- Xvfb -----------------------------------------------------------------

XVFB_PID=""
# Starts an Xvfb of our own and exports DISPLAY.
xvfb_up() {
  local fdfile
  fdfile="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$fdfile" </dev/null >/dev/null 2>&1 &
  XVFB_PID=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.1
  done
  local num
  num="$(tr -dc '0-9' <"$fdfile")"
  rm -f "$fdfile"
  if [ -z "$num" ]; then
    say "Xvfb did not start"
    return 1
  fi
  export DISPLAY=":$num"
  say "Xvfb on $DISPLAY"
}

xvfb_down() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}

# --- Printers (CUPS) --------------------------------------------------------

CUPS_PACKAGES="cups-daemon cups-client printer-driver-cups-pdf"
CUPSD_PID=""

cups_running() {
  local state
  state="$(lpstat -r 2>/dev/null || true)"
  [[ "$state" == *"scheduler is running"* ]]
}

# Makes a CUPS scheduler run (ours, unless one runs already) with two queues:
# PDF (the default) and RawQ. Wine sees them from its next process start.
# Tests that need printers read OSTR_PRINTERS=1 as "they must be there".
cups_up() {
  ensure_packages $CUPS_PACKAGES
  if ! cups_running; then
    /usr/sbin/cupsd -f </dev/null >/dev/null 2>&1 &
    CUPSD_PID=$!
    local _
    for _ in $(seq 1 200); do
      cups_running && break
      if ! kill -0 "$CUPSD_PID" 2>/dev/null; then
        CUPSD_PID=""   # it ended: another scheduler won the race, or it failed
        break
      fi
      sleep 0.05
    done
    if ! cups_running; then
      say "the CUPS scheduler did not start"
      return 1
    fi
  fi
  # (lpadmin warns that drivers and raw queues are deprecated: kept quiet.)
  lpadmin -p PDF -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd </dev/null >/dev/null 2>&1 &&
    lpadmin -d PDF </dev/null >/dev/null 2>&1 &&
    lpadmin -p RawQ -E -v file:/dev/null -m raw </dev/null >/dev/null 2>&1 || {
    say "lpadmin could not set up the queues PDF and RawQ"
    return 1
  }
  export OSTR_PRINTERS=1
  say "CUPS queues PDF (default) and RawQ ready"
}

# Stops the scheduler only when cups_up started it.
cups_down() {
  if [ -n "$CUPSD_PID" ]; then
    kill "$CUPSD_PID" 2>/dev/null || true
    wait "$CUPSD_PID" 2>/dev/null || true
    CUPSD_PID=""
  fi
}
