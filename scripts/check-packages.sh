#!/usr/bin/env bash
# Makes the packages from trees already built (by default build/ and
# build-windows/, as scripts/test.sh and scripts/test-windows.sh leave them)
# and checks them as a user meets them:
# - the Debian package: lintian, its fields, its files, the AppStream file
#   and the desktop entry, and its quillet-cli merging a JPEG, a PNG and a
#   .docx from where the package puts it (image module and office helper
#   found in the package's own folders);
# - the setup program under Wine, in a prefix of its own: /S installs both
#   programs, the Start-menu entry and the uninstall key; the installed
#   quillet-cli.exe merges a JPEG and a PDF; the uninstaller's /S removes
#   every file and the key, and leaves the settings folder;
# - the zip: its quillet-cli.exe --version runs where it is unpacked.
# check-packages.sh [LINUX_TREE [WINDOWS_TREE]]
set -euo pipefail
cd "$(dirname "$0")/.."
linux_tree="${1:-build}"
windows_tree="${2:-build-windows}"
work="$(mktemp -d)"
prefix="$work/wine-prefix"
cleanup() {
  [ -f "$prefix/system.reg" ] && WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "check-packages: $*" >&2
  exit 1
}

bash scripts/package.sh --linux-tree "$linux_tree" --windows-tree "$windows_tree" --dist "$work/dist"
version="$(cat "$linux_tree/quillet-version.txt")"
deb="$work/dist/quillet_${version}_amd64.deb"
setup="$work/dist/Quillet-${version}-setup.exe"
zip="$work/dist/Quillet-${version}-windows-x64.zip"

# Inputs: a JPEG, a PNG (decoded through the image module), a Word file and
# a one-page PDF.
inputs="$work/inputs"
mkdir -p "$inputs"
cp tests/convert/data/office/photo.jpg tests/convert/data/office/hello.docx "$inputs/"
cp resources/icons/quillet-64.png "$inputs/icon.png"
python3 - "$inputs/page.pdf" <<'EOF'
import sys
content = b"BT /F1 24 Tf 72 760 Td (Quillet) Tj ET"
objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
    b" /Resources << /Font << /F1 5 0 R >> >> >>",
    b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
    b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
]
out = b"%PDF-1.4\n"
offsets = []
for number, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(sys.argv[1], "wb").write(out)
EOF

# merged.pdf has these bookmarks, in order, and passes qpdf's check.
expect_bookmarks() {
  local file="$1" expected="$2"
  qpdf --check "$file" >/dev/null || fail "$file does not pass qpdf --check"
  local titles
  titles="$(qpdf --json --json-key=outlines "$file" |
    python3 -c 'import json, sys; print(" ".join(o["title"] for o in json.load(sys.stdin)["outlines"]))')"
  [ "$titles" = "$expected" ] || fail "$file has the bookmarks \"$titles\", not \"$expected\""
}

echo "== the Debian package"
lintian --fail-on error "$deb"
fields="$(dpkg-deb -f "$deb" Package Version Architecture Depends Recommends)"
echo "$fields"
for wanted in "Version: $version" libqt6widgets6 libjpeg62-turbo libtiff6 libdeflate0 libnettle8 libuchardet0 \
  qt6-image-formats-plugins libreoffice-writer-nogui libreoffice-impress-nogui; do
  grep -q -- "$wanted" <<<"$fields" || fail "the package's fields lack $wanted"
done
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' | LC_ALL=C sort >"$work/contents.txt"
grep -v '^#' packaging/linux/deb-contents.txt | LC_ALL=C sort | diff -u - "$work/contents.txt" ||
  fail "the package's files differ from packaging/linux/deb-contents.txt"
root="$work/deb-root"
dpkg-deb -x "$deb" "$root"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$root/usr/share/applications/quillet.desktop"
[ "$("$root/usr/bin/quillet-cli" --version)" = "quillet-cli $version" ] || fail "the package's quillet-cli --version"
LD_DEBUG=files "$root/usr/bin/quillet-cli" --merge --output "$work/deb-merged.pdf" \
  "$inputs/photo.jpg" "$inputs/icon.png" "$inputs/hello.docx" >/dev/null 2>"$work/deb-merge.log" ||
  { cat "$work/deb-merge.log" >&2; fail "the package's quillet-cli did not merge"; }
grep -q "file=$root/usr/bin/../lib/x86_64-linux-gnu/quillet/libquillet-image-qt.so" "$work/deb-merge.log" ||
  fail "the package's quillet-cli did not load the package's image module"
expect_bookmarks "$work/deb-merged.pdf" "photo icon hello"

echo "== the setup program under Wine"
# One prefix of its own for the whole sequence, as install, use and
# uninstall must meet in it (scripts/wine-run.sh gives each run a copy that
# goes when the run ends).
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine wineboot -i >/dev/null 2>&1 || true
wineserver -w
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillet'
# wineserver -w waits until every process of the prefix has ended: the
# uninstaller goes on from a copy of itself after the first one returns.
wine "Z:$setup" /S
wineserver -w
installed="$prefix/drive_c/Program Files/Quillet"
start_menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
for file in quillet.exe quillet-cli.exe uninstall.exe; do
  [ -f "$installed/$file" ] || fail "the setup program did not install $file"
done
[ -f "$start_menu/Orvel PDF工具.lnk" ] || fail "no Start-menu entry"
key="$(wine reg query "$uninstall_key" /reg:64 | tr -d '\r')"
for value in DisplayName DisplayVersion Publisher UninstallString QuietUninstallString EstimatedSize; do
  grep -q "^ *$value " <<<"$key" || fail "the uninstall key has no $value"
done
grep -q "DisplayVersion *REG_SZ *$version$" <<<"$key" || fail "the uninstall key's DisplayVersion is not $version"
wine 'C:\Program Files\Quillet\quillet-cli.exe' --merge --output "Z:$work/wine-merged.pdf" \
  "Z:$inputs/photo.jpg" "Z:$inputs/page.pdf" >/dev/null
expect_bookmarks "$work/wine-merged.pdf" "photo page"
settings="$prefix/drive_c/OrvelData/Quillet.ini"
mkdir -p "$(dirname "$settings")"
printf '[Options]\r\nmergePdf=1\r\n' >"$settings"
wine 'C:\Program Files\Quillet\uninstall.exe' /S
wineserver -w
[ ! -e "$installed" ] || fail "the uninstaller left $(ls "$installed")"
[ ! -e "$start_menu/Orvel PDF工具.lnk" ] || fail "the uninstaller left the Start-menu entry"
if wine reg query "$uninstall_key" /reg:64 >/dev/null 2>&1; then fail "the uninstaller left the uninstall key"; fi
[ -f "$settings" ] || fail "the uninstaller removed the settings file"

echo "== the zip under Wine"
unzip -q "$zip" -d "$work/unzipped"
portable="$work/unzipped/Quillet-$version"
[ "$(ls "$portable" | tr '\n' ' ')" = "quillet-cli.exe quillet.exe " ] || fail "the zip holds $(ls "$portable")"
printed="$(wine "Z:$portable/quillet-cli.exe" --version | tr -d '\r')"
[ "$printed" = "quillet-cli $version" ] || fail "the zip's quillet-cli.exe --version printed \"$printed\""

echo "check-packages: the Debian package, the setup program and the zip of $version passed"
