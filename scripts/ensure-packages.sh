#!/usr/bin/env bash
# Installs the Debian packages the build needs when run as root; otherwise names the
# missing ones and fails. Sourced by ./run and ./run-tests.
wendrix_packages=(cmake ninja-build g++ qt6-base-dev qt6-serialport-dev libx11-dev qt6-qpa-plugins qt6-translations-l10n poppler-utils libdtl-dev)

wendrix_ensure_packages() {
  local missing=() p
  for p in "${wendrix_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
  echo "Installing ${missing[*]} ..."
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

wendrix_configure() {
  local build_type=$1
  local gen=()
  command -v ninja >/dev/null && [ ! -f build/CMakeCache.txt ] && gen=(-G Ninja)
  cmake -S . -B build "${gen[@]}" -DCMAKE_BUILD_TYPE="$build_type" >/dev/null
}
