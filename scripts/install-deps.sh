#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quorvane need.
# Installs only what is missing, so a second run is quick and needs no network.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsqlite3-dev sqlite3
  libpq-dev postgresql
  libncurses-dev
  libgtest-dev googletest libgmock-dev libbenchmark-dev
  tmux cups-client cups-daemon
  clang libclang-rt-dev
  hyperfine gnuplot-nox
  less
  locales
  file groff-base
  lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
