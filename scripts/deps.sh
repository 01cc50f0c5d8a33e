#!/usr/bin/env bash
# Installs the Debian packages that building, testing and playing Throng need.
# Idempotent: does nothing (and says nothing) when every package is present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libimgui-dev libbox2d-dev librecast-dev libepoxy-dev
  libpugixml-dev libcurl4-openssl-dev nlohmann-json3-dev libstb-dev libglm-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth libgl1-mesa-dri mesa-utils imagemagick fonts-dejavu-core
  libcpp-httplib-dev openssl
)
# `deps.sh backend` adds what the tests' backend server needs (scripts/backend.sh): PostgreSQL,
# and Node.js where the machine has no npm of its own. Playing never needs them.
if [ "${1:-}" = backend ]; then
  packages+=(postgresql)
  command -v npm >/dev/null || packages+=(nodejs npm)
fi
# `deps.sh cluster` adds a Slurm scheduler and its authentication (scripts/slurm-local.sh runs a
# one-node cluster of them for the cluster batch's check). Playing never needs them.
if [ "${1:-}" = cluster ]; then
  packages+=(slurm-wlm munge)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
