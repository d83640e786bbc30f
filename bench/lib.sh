# Shared by the benchmark scripts: `source "$root/bench/lib.sh"`.

# bench_install PACKAGE ... installs Debian packages (with sudo when not root).
bench_install() {
  [ $# -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get install -y -qq "$@"
}

# bench_need COMMAND:PACKAGE ... installs the packages of the commands that
# are not on PATH.
bench_need() {
  local need=() tool
  for tool in "$@"; do
    command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
  done
  bench_install "${need[@]}"
}
