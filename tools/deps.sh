#!/usr/bin/env bash
# Makes sure the Debian packages a make target needs are present. As root it installs what is
# missing; otherwise it prints the one line to run as root and fails.
#   tools/deps.sh               make check, bench, fuzz: tests, fuzzers, every archiver, man-db
#   tools/deps.sh --run         make, make demo, make install: build and run the program
#   tools/deps.sh --archivers   make deps-archivers: ARJ and LZH packets (LZH packing needs Java)
#   tools/deps.sh --deb         make deb: the build and the Debian packaging tools
# --for TARGET names the make target in the message, since make itself names only the recipe
# that failed.
set -euo pipefail

# Building needs a compiler, CMake, Ninja, ncursesw and fmt (header only); zip/unzip pack and
# unpack ZIP packets.
run=(build-essential cmake ninja-build libncurses-dev libfmt-dev zip unzip)
# jlha (LZH packing) is a Java program: the runtime alone is some 200 MB.
archivers=(arj lhasa jlha-utils default-jre-headless)
# The tests drive the program in tmux and test every archiver; the fuzzers need clang; strace
# injects the faults of the quit-and-save tests, locales has the character maps that the
# Latin-1 tests make their locale from, and ncurses-term has the terminfo entries (st, mlterm)
# the terminal tests use.
tests=(pkg-config libgtest-dev googletest libbenchmark-dev tmux ncurses-term clang
       libclang-rt-14-dev procps strace locales man-db less dpkg-dev file lintian)
# CPack's DEB generator runs dpkg-shlibdeps (dpkg-dev) and file on the program.
deb=(dpkg-dev file)

usage() { echo "usage: tools/deps.sh [--run | --archivers | --deb] [--for TARGET]" >&2; exit 2; }
set_name=""
target=""
want=()
while [ $# -gt 0 ]; do
  case "$1" in
    --run) want=("${run[@]}") ;;
    --archivers) want=("${archivers[@]}") ;;
    --deb) want=("${run[@]}" "${deb[@]}") ;;
    --for) [ $# -ge 2 ] || usage; target=$2; shift ;;
    *) usage ;;
  esac
  case "$1" in --run|--archivers|--deb) [ -z "$set_name" ] || usage; set_name=$1 ;; esac
  shift
done
[ -n "$set_name" ] || want=("${run[@]}" "${tests[@]}" "${archivers[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Recommended packages are not needed and would double the download.
line="apt-get install --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  if [ -z "${NOBRAK_APT_UPDATED:-}" ]; then apt-get update -q; fi
  apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "Missing Debian packages${target:+ for make $target}: ${missing[*]}"
  echo "Install them as root with:"
  echo "  $line"
  if command -v sudo >/dev/null 2>&1; then
    echo "(or, where sudo lets you: sudo $line)"
  fi
  exit 1
fi
