#!/usr/bin/env bash
# Builds tidemark if needed and converts a game.
#   ./run.sh                      generate the sample game into build/sample-game
#                                 and convert it into build/out
#   ./run.sh --game DIR [...]     pass the arguments to 'tidemark convert'
set -euo pipefail
cd "$(dirname "$0")"

bash tools/ensure_packages.sh cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
  zlib1g-dev libpng-dev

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

# What the handheld will read: both databases checked, every picture drawn
# with a contact sheet of all 824.
for db in sorelpdt.pdb sorelsen.pdb; do
  [ -f "build/out/$db" ] || continue
  if ! build/tidemark inspect "build/out/$db" >"build/out/$db.inspect.txt"; then
    grep '^fault: ' "build/out/$db.inspect.txt" >&2
    echo "inspect found faults in build/out/$db (all of it: build/out/$db.inspect.txt)" >&2
    exit 1
  fi
  echo "inspect $db: $(sed -n 1p "build/out/$db.inspect.txt" | cut -d: -f2-); no faults"
done
rm -rf build/out/preview
build/tidemark preview build/out/sorelpdt.pdb --out build/out/preview --scale 2
