#!/usr/bin/env bash
# Builds release trees and writes the packages into dist/:
#   quillet_VERSION_amd64.deb          the Debian package (CPack)
#   Quillet-VERSION-setup.exe          the Windows setup program (NSIS)
#   Quillet-VERSION-windows-x64.zip    the Windows programs in one folder
#
# The trees are build-release/ and build-windows-release/, without tests.
# --linux-tree DIR and --windows-tree DIR package from trees already built
# instead (CI passes the trees its tests ran on); --dist DIR writes elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."

linux_tree=""
windows_tree=""
dist=dist
while [ $# -gt 0 ]; do
  case "$1" in
    --linux-tree) linux_tree="$2"; shift 2 ;;
    --windows-tree) windows_tree="$2"; shift 2 ;;
    --dist) dist="$2"; shift 2 ;;
    *) echo "usage: $0 [--linux-tree DIR] [--windows-tree DIR] [--dist DIR]" >&2; exit 2 ;;
  esac
done

bash scripts/install-deps.sh
bash scripts/install-deps.sh windows
bash scripts/install-deps.sh package

if [ -z "$linux_tree" ]; then
  linux_tree=build-release
  bash scripts/build.sh "$linux_tree" -DQUILLET_TESTS=OFF
fi
if [ -z "$windows_tree" ]; then
  windows_tree=build-windows-release
  bash scripts/build-windows.sh "$windows_tree" -DQUILLET_TESTS=OFF
fi

version="$(cat "$linux_tree/quillet-version.txt")"
windows_version="$(cat "$windows_tree/quillet-version.txt")"
if [ "$version" != "$windows_version" ]; then
  echo "package.sh: $linux_tree is version $version, $windows_tree is $windows_version" >&2
  exit 1
fi
mkdir -p "$dist"
dist="$(realpath "$dist")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "== quillet_${version}_amd64.deb"
cpack -G DEB --config "$linux_tree/CPackConfig.cmake" -B "$work/deb" >/dev/null
mv "$work/deb/quillet_${version}_amd64.deb" "$dist/"

# The Windows programs as their install rules place them, stripped of the
# debug information (kept in the build tree).
echo "== Quillet-${version}-setup.exe"
cmake --install "$windows_tree" --prefix "$work/windows" --strip >/dev/null
programs="$work/windows/bin"
{
  echo '!macro QuilletFiles ACTION'
  for program in "$programs"/*; do
    echo "  !insertmacro \${ACTION} \"$(basename "$program")\""
  done
  echo '!macroend'
} >"$work/files.nsh"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DPROGRAMS="$programs" -DFILES="$work/files.nsh" \
  -DICON="$(realpath "$windows_tree/src/app/win32/quillet.ico")" \
  -DOUTPUT="$dist/Quillet-${version}-setup.exe" packaging/windows/quillet.nsi

echo "== Quillet-${version}-windows-x64.zip"
folder="$work/zip/Quillet-${version}"
mkdir -p "$folder"
cp "$programs"/* "$folder/"
rm -f "$dist/Quillet-${version}-windows-x64.zip"
(cd "$work/zip" && zip -q -X -r "$dist/Quillet-${version}-windows-x64.zip" "Quillet-${version}")

ls -l "$dist/quillet_${version}_amd64.deb" "$dist/Quillet-${version}-setup.exe" "$dist/Quillet-${version}-windows-x64.zip"
