#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 and runs each for SECONDS
# (default 20), all at once, seeded from the fixture writers. Fails when any
# target finds a crash, a leak, a timeout or undefined behaviour; the input
# that did it is kept in build-fuzz/findings/<target>/.
#   fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=build-fuzz

targets=()
for f in fuzz/*_fuzzer.cpp; do [ -f "$f" ] && targets+=("$(basename "$f" .cpp)"); done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets" >&2
  exit 1
fi

# Only the targets and the seed writer: the rest of the tree is built and
# tested elsewhere, and need not link for the fuzzers to run.
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIDEMARK_FUZZ=ON >/dev/null
if ! cmake --build "$build" -j"$(nproc)" --target fuzz_seeds "${targets[@]}" >"$build/build.log" 2>&1; then
  grep -E 'error|Error' "$build/build.log" | head -n 20 >&2
  echo "fuzz: build failed (see $build/build.log)" >&2
  exit 1
fi

rm -rf "$build/findings" "$build/logs"
mkdir -p "$build/corpus" "$build/findings" "$build/logs"
"$build/fuzz_seeds" "$build/corpus"

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t/" "$build/corpus/$t" >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
passed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    passed=$((passed + 1))
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' || echo "?")
    cov=$(grep -o 'cov: [0-9]*' "$build/logs/$t.log" | tail -n 1 | grep -o '[0-9]*' || echo "?")
    echo "fuzz $t: ok, $runs runs, coverage $cov"
  else
    failed=$((failed + 1))
    echo "fuzz $t: FINDING (see $build/logs/$t.log and $build/findings/$t/)"
    grep -E 'ERROR|SUMMARY|runtime error' "$build/logs/$t.log" | head -n 5 || true
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
