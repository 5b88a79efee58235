#!/usr/bin/env bash
# Makes sure the Debian packages that building and testing need are present.
# As root it installs what is missing; otherwise it prints the one apt-get line.
set -euo pipefail
want=(build-essential cmake ninja-build pkg-config libncurses-dev libgtest-dev googletest
      libbenchmark-dev tmux zip unzip arj lhasa jlha-utils default-jre-headless
      clang libclang-rt-14-dev procps less)
# Building and running the program alone (make demo) needs less.
[ "${1:-}" = "--run" ] && want=(build-essential cmake ninja-build pkg-config libncurses-dev
      zip unzip arj lhasa jlha-utils default-jre-headless)
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  if [ -z "${NOBRAK_APT_UPDATED:-}" ]; then apt-get update -q; fi
  apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install ${missing[*]}"
  exit 1
fi
