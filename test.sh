#!/usr/bin/env bash
# Installs what the tests need on Debian, builds everything (the Linux
# command line, a sanitizer build, the 32-bit Windows program) and runs
# every test. Run as root or with sudo.
set -euo pipefail
cd "$(dirname "$0")"

bash tools/ensure_packages.sh cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
  zlib1g-dev libpng-dev libpalm-pdb-perl clang-14 g++-mingw-w64-i686 wine wine32:i386 xvfb xdotool \
  fonts-ipafont-gothic imagemagick

jobs=$(nproc)

echo "== release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

echo "== AddressSanitizer and UndefinedBehaviorSanitizer build and tests"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTIDEMARK_SANITIZE=ON -DTIDEMARK_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan -j"$jobs" --output-on-failure

echo "== fuzz smoke runs (every target about 20 s, all at once)"
bash fuzz/run.sh 20

if [ -f tests/wine/run.sh ]; then
  echo "== tidemark.exe under Wine"
  bash tests/wine/run.sh "$PWD/build"
fi
