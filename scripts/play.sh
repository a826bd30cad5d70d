#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQZ_BUILD_TESTS=OFF >/dev/null
cmake --build build-release --target QuorrinZibbo
program=build-release/app/QuorrinZibbo
bash scripts/grant-port-right.sh "$program"
exec "$program" "$@"
