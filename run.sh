#!/usr/bin/env bash
# Builds tidemark if needed and converts a game.
#   ./run.sh                      generate the sample game into build/sample-game
#                                 and convert it into build/out
#   ./run.sh --game DIR [...]     pass the arguments to 'tidemark convert'
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libpng-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tidemark sample_game >/dev/null

if [ $# -gt 0 ]; then
  exec build/tidemark convert "$@"
fi

rm -rf build/sample-game
build/sample_game build/sample-game
echo "sample game: build/sample-game"
start=$(date +%s%N)
build/tidemark convert --game build/sample-game --out build/out
end=$(date +%s%N)
echo "converted in $(( (end - start) / 1000000 )) ms into build/out"
ls -l build/out

# What the handheld will read: check both databases and draw every picture.
for db in build/out/sorelsen.pdb build/out/sorelpdt.pdb; do
  [ -f "$db" ] && build/tidemark inspect "$db" | tail -n 2
done
build/tidemark preview build/out/sorelpdt.pdb --out build/out/preview --scale 2
