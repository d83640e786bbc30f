#!/usr/bin/env bash
# Runs a Windows program under Wine: wine-run.sh PREFIX PROGRAM [ARGS...].
# PREFIX is the build folder's template Wine prefix, made on first use
# without the Mono and Gecko installers (concurrent first uses wait for the
# one that makes it). Every run gets a private copy of it: its unchanging
# program files are hard links, everything a program may write (registry,
# settings, the user's folders) is its own. So runs side by side never share
# a registry, a settings file or a wineserver, and nothing one run writes is
# seen by the next. The copy goes when the program ends; the program's exit
# status is passed on.
set -euo pipefail
template="$(realpath -m "$1")"
shift
export WINEARCH=win64
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEDEBUG="${WINEDEBUG:--all}"
# The host's PATH, where tests find the host's programs (qpdf, pdftoppm).
export QUILLET_HOST_PATH="$PATH"

if [ ! -f "$template/system.reg" ]; then
  mkdir -p "$(dirname "$template")"
  (
    flock 9
    if [ ! -f "$template/system.reg" ]; then
      export WINEPREFIX="$template"
      wine wineboot -i >/dev/null 2>&1 || true
      # Windows open on a virtual desktop: under Xvfb there is no window
      # manager, which Wine would wait for whenever a window goes.
      wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 || true
      wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null 2>&1 || true
      wineserver -w || true
    fi
  ) 9>"$template.lock"
fi

# The Chinese font of the window: Wine has no font for the window's faces
# ("Microsoft YaHei UI", "微软雅黑") nor for its dialogs' ("MS Shell Dlg",
# Tahoma) that holds Chinese, so every text would show as boxes. The
# template gets Debian's WenQuanYi Micro Hei and substitutes naming it for
# those faces, once (a template made before has its marker missing).
fonts_done="$template/.quillet-cjk-font"
font_file=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
if [ ! -f "$fonts_done" ] && [ -f "$font_file" ]; then
  (
    flock 9
    if [ ! -f "$fonts_done" ]; then
      export WINEPREFIX="$template"
      cp "$font_file" "$template/drive_c/windows/Fonts/wqy-microhei.ttc"
      substitutes='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
      for face in "Microsoft YaHei UI" "微软雅黑" "Microsoft YaHei" "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" \
        "Segoe UI" "SimSun" "宋体"; do
        wine reg add "$substitutes" /v "$face" /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1 || true
      done
      wineserver -w || true
      touch "$fonts_done"
    fi
  ) 9>"$template.lock"
fi

runs="$template.runs"
mkdir -p "$runs"
# Each run holds the lock file named after its copy while it lives; a lock
# that can be taken belongs to a run that was killed, whose copy goes. The
# look for those and the making of a new lock happen under one lock of the
# folder, so no run's lock is ever seen before its run holds it.
exec 8>>"$runs/.runs.lock"
flock 8
for lock in "$runs"/*.lock; do
  [ -e "$lock" ] || continue
  ( flock -n 9 || exit 1; WINEPREFIX="${lock%.lock}" wineserver -k 2>/dev/null; rm -rf "${lock%.lock}" "$lock" ) \
    9<"$lock" 2>/dev/null || true
done
lock="$(mktemp "$runs/XXXXXXXX.lock")"
exec 9<"$lock"
flock 9
flock -u 8
exec 8>&-
run="${lock%.lock}"
mkdir "$run"
cleanup() {
  WINEPREFIX="$run" wineserver -k 2>/dev/null || true
  rm -rf "$run" "$lock"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
cp -al "$template/." "$run/"
# Only program files stay shared; any other file gets a copy of its own, so
# that a program rewriting it in place cannot change the template.
find "$run" -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' -o -iname '*.nls' \
  -o -iname '*.ocx' -o -iname '*.cpl' -o -iname '*.acm' -o -iname '*.tlb' -o -iname '*.ds' -o -iname '*.msstyles' \
  -o -iname '*.ax' -o -iname '*.vxd' -o -iname '*.ttf' -o -iname '*.ttc' -o -iname '*.fon' \) \
  -exec sh -c 'for f; do cp -p "$f" "$f.own" && mv -f "$f.own" "$f"; done' sh {} +
export WINEPREFIX="$run"
status=0
wine "$@" || status=$?
exit "$status"
