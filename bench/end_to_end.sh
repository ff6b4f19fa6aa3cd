#!/usr/bin/env bash
# The whole conversion against its floor, on a full-size synthetic game.
#
# Generates (once) a game of 824 pictures at 640 x 480, about a third with
# masks, and 63 scenario files of about 3 MB of bytecode with 40,000 texts.
# Then measures, each REPS times (median reported):
#   - the whole conversion, mode all, for each of the four formats, with one
#     thread and with all threads;
#   - the 320x320-8bpp conversion into an emptied output folder, so that
#     no earlier databases are replaced;
#   - the scenario database alone and the image database alone, likewise,
#     and the image database alone against the floor too, so that what
#     the scenario build adds to mode all's CPU shows on its own;
#   - the speed-up on 2, 4, 8 and all threads, each run paired with one on
#     a single thread;
#   - the conversion of a copy whose picture names are in lower case;
#   - the floor: reading every game file and decoding every picture, which
#     any converter must do, also right before each all-thread run, so
#     that conversion / floor compares runs made on the same machine state;
#   - peak memory of the conversion.
# and prints the ratios: speed-up from threads, conversion / floor (of wall
# and of CPU seconds), and MB of game data per second; last, the share of
# processor time a virtual machine's host kept for others meanwhile.
#   bench/end_to_end.sh [BUILD_DIR] [REPS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
reps=${2:-5}
game="$build/bench-game"
out="$build/bench-out"

cmake --build "$build" -j"$(nproc)" --target tidemark full_game conversion_floor measure_command >/dev/null
if [ ! -f "$game/.complete" ]; then
  rm -rf "$game"
  "$build/full_game" "$game"
  touch "$game/.complete"
fi
threads=$(nproc)
game_mb=$(du -sb "$game" | awk '{printf "%.1f", $1 / 1048576}')
# The figures depend on the processor as much as on the code, and the
# machines this runs on change, so each report names it.
processor=$(awk -F': *' '/^model name/ {print $2; exit}' /proc/cpuinfo 2>/dev/null || true)
echo "game: $game ($game_mb MB), $threads cores (${processor:-processor not known})"

# On a virtual machine the host may run other guests on the same cores;
# the time it takes from this one shows in /proc/stat as stolen. Read at
# the start and at the end, it says how far to trust the figures between:
# of the time this machine's processors had work (user, system, interrupts
# and stolen, not idle), the share the host kept for others.
cpu_ticks() { awk '/^cpu / && NF >= 9 {print $2 + $3 + $4 + $7 + $8 + $9, $9}' /proc/stat 2>/dev/null || true; }
ticks_at_start=$(cpu_ticks)

# One run of a command, output discarded: "WALL CPU PEAK_KB" (wall and
# CPU seconds, the CPU of all its threads, and peak memory).
measured() { "$build/measure_command" "$@"; }
seconds_of() { measured "$@" | awk '{print $1}'; }

# The middle one of some numbers.
median_of() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {printf "%.3f", a[int((NR+1)/2)]}'; }

# The lowest and the highest of some numbers, as "LOW-HIGH".
range_of() { printf '%s\n' "$@" | sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END {printf "%.2f-%.2f", lo, hi}'; }

# median SECONDS of REPS runs of a command
median() {
  local times=()
  for _ in $(seq "$reps"); do times+=("$(seconds_of "$@")"); done
  median_of "${times[@]}"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

floor_command=("$build/conversion_floor" "$game")
floor=$(median "${floor_command[@]}")
echo "floor (read every file, decode every picture): ${floor} s"

# This machine's speed drifts by tens of per cent within a minute, so each
# run of the whole conversion on all threads is timed right after a run of
# the floor, and the ratio is the median of those pairs' ratios. The same
# pairs give the ratio of CPU seconds, the work done on all threads, which
# drifts far less than wall time.
#   floor_and_conversion_pairs FORMAT OUT_DIR MODE [empty]
# REPS such pairs, the conversion of FORMAT in conversion mode MODE written
# into OUT_DIR (emptied before each conversion, outside the time taken,
# when "empty" is given); fills floors, alls, pairs and cpu_pairs.
floor_and_conversion_pairs() {
  floors=() alls=() pairs=() cpu_pairs=()
  for _ in $(seq "$reps"); do
    if [ "${4:-}" = empty ]; then
      rm -rf "$2"
      mkdir -p "$2"
    fi
    floor_run=$(measured "${floor_command[@]}")
    conversion_run=$(measured "$build/tidemark" convert --game "$game" --out "$2" --format "$1" --mode "$3" \
                       --jobs "$threads")
    read -r f f_cpu _ <<<"$floor_run"
    read -r a a_cpu _ <<<"$conversion_run"
    floors+=("$f") alls+=("$a")
    pairs+=("$(awk -v a="$a" -v f="$f" 'BEGIN {printf "%.4f", a / f}')")
    cpu_pairs+=("$(awk -v a="$a_cpu" -v f="$f_cpu" 'BEGIN {printf "%.4f", a / f}')")
  done
}

for format in 160x160-4bpp 160x160-8bpp 320x320-4bpp 320x320-8bpp; do
  one=$(median "$build/tidemark" convert --game "$game" --out "$out" --format "$format" --jobs 1)
  floor_and_conversion_pairs "$format" "$out" all
  all=$(median_of "${alls[@]}")
  [ "$format" = 320x320-8bpp ] && cpu_ratio_of_all=$(median_of "${cpu_pairs[@]}")
  echo "$format: 1 thread ${one} s, $threads threads ${all} s, speed-up $(ratio "$one" "$all") x," \
       "conversion/floor $(median_of "${pairs[@]}") (pairs $(range_of "${pairs[@]}"), floor beside it $(median_of "${floors[@]}") s)," \
       "CPU conversion/floor $(median_of "${cpu_pairs[@]}") (pairs $(range_of "${cpu_pairs[@]}")), $(ratio "$game_mb" "$all") MB/s"
done

# The same pairs for 320x320-8bpp written into an output folder emptied
# before each conversion (outside the time taken), so that no earlier
# databases are replaced: what replacing them costs shows as the
# difference from the line above. On a file system that frees blocks with
# a synchronous discard, putting the new image database in place over the
# old one waits for the old one's blocks to be freed.
fresh="$build/bench-out-fresh"
floor_and_conversion_pairs 320x320-8bpp "$fresh" all empty
rm -rf "$fresh"
echo "320x320-8bpp into an empty output folder: conversion/floor $(median_of "${pairs[@]}") (pairs $(range_of "${pairs[@]}")," \
     "floor beside it $(median_of "${floors[@]}") s), CPU conversion/floor $(median_of "${cpu_pairs[@]}") (pairs $(range_of "${cpu_pairs[@]}"))"

# The scenario database alone: what its build costs on its own.
one=$(median "$build/tidemark" convert --game "$game" --out "$out" --format 320x320-8bpp --mode scenario --jobs 1)
all=$(median "$build/tidemark" convert --game "$game" --out "$out" --format 320x320-8bpp --mode scenario --jobs "$threads")
echo "--mode scenario (320x320-8bpp): 1 thread ${one} s, $threads threads ${all} s, speed-up $(ratio "$one" "$all") x"

# The pictures alone, their all-thread runs paired with the floor as mode
# all's are: the difference between the two CPU ratios is the scenario
# build's share, in floors, of what mode all costs.
one=$(median "$build/tidemark" convert --game "$game" --out "$out" --format 320x320-8bpp --mode images --jobs 1)
floor_and_conversion_pairs 320x320-8bpp "$out" images
all=$(median_of "${alls[@]}")
cpu_ratio_of_images=$(median_of "${cpu_pairs[@]}")
scenario_share=$(awk -v a="$cpu_ratio_of_all" -v i="$cpu_ratio_of_images" 'BEGIN {printf "%.3f", a - i}')
echo "--mode images (320x320-8bpp): 1 thread ${one} s, $threads threads ${all} s, speed-up $(ratio "$one" "$all") x," \
     "conversion/floor $(median_of "${pairs[@]}") (pairs $(range_of "${pairs[@]}")), CPU conversion/floor" \
     "${cpu_ratio_of_images} (pairs $(range_of "${cpu_pairs[@]}")); mode all's CPU ratio is ${scenario_share} floors more"

# How the speed-up grows with the thread count (320x320-8bpp). Each run on
# t threads is timed right after a run on one, and the speed-up is the
# median of those pairs' ratios, for the same reason as above.
for t in 2 4 8 "$threads"; do
  [ "$t" -le "$threads" ] || continue
  ones=() tts=() speedups=()
  for _ in $(seq "$reps"); do
    o=$(seconds_of "$build/tidemark" convert --game "$game" --out "$out" --format 320x320-8bpp --jobs 1)
    m=$(seconds_of "$build/tidemark" convert --game "$game" --out "$out" --format 320x320-8bpp --jobs "$t")
    ones+=("$o") tts+=("$m")
    speedups+=("$(awk -v o="$o" -v m="$m" 'BEGIN {printf "%.4f", o / m}')")
  done
  speedup=$(median_of "${speedups[@]}")
  echo "320x320-8bpp with $t threads: $(median_of "${tts[@]}") s (1 thread beside it $(median_of "${ones[@]}") s)," \
       "speed-up ${speedup} x (pairs $(range_of "${speedups[@]}"), $(ratio "$speedup" "$t") per thread)"
done

# The same game with its picture folder and names in lower case, as a copy
# from a disc may have them (hard links: no bytes are copied). Every
# picture is then found by its name without regard to case.
lower="$build/bench-game-lower-case"
if [ ! -f "$lower/.complete" ]; then
  rm -rf "$lower"
  mkdir -p "$lower/pdt" "$lower/dat"
  for f in "$game"/pdt/*; do ln "$f" "$lower/pdt/$(basename "$f" | tr 'A-Z' 'a-z')"; done
  ln "$game/dat/seen.txt" "$lower/dat/seen.txt"
  touch "$lower/.complete"
fi
exact=$(median "$build/tidemark" convert --game "$game" --out "$out" --format 320x320-8bpp --jobs "$threads")
folded=$(median "$build/tidemark" convert --game "$lower" --out "$out" --format 320x320-8bpp --jobs "$threads")
echo "picture names in lower case (320x320-8bpp, $threads threads): ${folded} s, $(ratio "$folded" "$exact") x the names as the table spells them (${exact} s)"

peak_kb=$(measured "$build/tidemark" convert --game "$game" --out "$out" --format 320x320-8bpp | awk '{print $3}')
echo "peak memory (320x320-8bpp, all threads): $((peak_kb / 1024)) MB"

ticks_at_end=$(cpu_ticks)
if [ -n "$ticks_at_start" ] && [ -n "$ticks_at_end" ]; then
  echo "$ticks_at_start $ticks_at_end" | awk '{
    wanted = $3 - $1; stolen = $4 - $2
    if (wanted > 0) printf "processor time the host kept for others while these ran: %.1f %% (stolen, of the time with work)\n", 100 * stolen / wanted }'
fi
