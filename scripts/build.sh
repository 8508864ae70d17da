#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh DIR [extra cmake args...]
set -euo pipefail
dir=$1; shift
cd "$(dirname "$0")/.."
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "$@"
fi
cmake --build "$dir" -j2
