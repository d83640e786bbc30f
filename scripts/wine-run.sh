#!/usr/bin/env bash
# Runs a Windows program under Wine: wine-run.sh PREFIX PROGRAM [ARGS...].
# PREFIX is a private Wine prefix (the build folder keeps its own), made on
# first use without the Mono and Gecko installers; concurrent first uses wait
# for the one that makes it. The program's exit status is passed on.
set -euo pipefail
prefix="$(realpath -m "$1")"
shift
export WINEPREFIX="$prefix" WINEARCH=win64
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEDEBUG="${WINEDEBUG:--all}"
# The host's PATH, where tests find the host's programs (qpdf, pdftoppm).
export QUILLET_HOST_PATH="$PATH"
wine=wine
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      "$wine" wineboot -i >/dev/null 2>&1 || true
      # Windows open on a virtual desktop: under Xvfb there is no window
      # manager, which Wine would wait for whenever a window goes.
      "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 || true
      "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null 2>&1 || true
      wineserver -w || true
    fi
  ) 9>"$prefix.lock"
fi
exec "$wine" "$@"
