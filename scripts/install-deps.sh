#!/usr/bin/env bash
# Installs the Debian packages Quillet needs to build, run and test, skipping
# those already present. Uses sudo when not run as root. With the argument
# "windows", the packages of the Windows cross build; with "package", the
# tools of the packages.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  zlib1g-dev libjpeg62-turbo-dev libdeflate-dev libtiff-dev
  qt6-base-dev qt6-image-formats-plugins libgtest-dev
  # Qt's own texts (message boxes, file dialogs) in Chinese
  qt6-translations-l10n
  # decryption of encrypted PDF inputs, encryption of restricted merged files
  nettle-dev
  # office export through LibreOffice
  libreofficekit-dev libreoffice-writer-nogui libreoffice-impress-nogui
  # text encodings of plain-text inputs
  libuchardet-dev
  # fonts for Chinese text in the window and in office documents
  fonts-wqy-microhei fonts-noto-cjk
  # independent PDF readers used as oracles by the tests, and the test display
  qpdf poppler-utils mupdf-tools xvfb xauth
  # reading qpdf's JSON description of merged files in the tests
  nlohmann-json3-dev
  # the desktop entry's checker
  desktop-file-utils
  # the image tests' reference for orientation and colour profiles
  python3-pil
  # a FUSE folder without unnamed files for the output-file tests (they skip
  # themselves where FUSE cannot be used)
  bindfs
  # sanitizer and fuzzing builds
  clang libclang-rt-14-dev
)

# "windows": the cross build for Windows and its tests under Wine instead
# (scripts/test-windows.sh).
if [ "${1:-}" = windows ]; then
  packages=(
    cmake ninja-build
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest
    wine wine64
    qpdf poppler-utils xvfb xauth
    # a Chinese font for the Wine prefix (scripts/wine-run.sh), so that the
    # window's texts can be read in its screenshots
    fonts-wqy-microhei
    # the icon group of quillet.exe is made from the PNG icons at build time
    python3
  )
fi

# "package": the tools that make and check the packages (scripts/package.sh,
# scripts/check-packages.sh), besides those of both builds.
if [ "${1:-}" = package ]; then
  packages=(
    # the Debian package: CPack's dependency list, its checks
    dpkg-dev file lintian appstream desktop-file-utils man-db
    # the Windows setup program and the portable zip
    nsis binutils-mingw-w64-x86-64 zip unzip
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
