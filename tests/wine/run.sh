#!/usr/bin/env bash
# Cross-builds tidemark.exe and its test driver, converts the sample game
# with the Linux command line, and runs the driver under Wine on a private
# Xvfb display: the driver works the dialog like a user and compares the
# databases the program writes with the command line's. Before that, the
# picture kernels' unit tests, built as 32-bit Windows code, run under Wine.
#
#   bash tests/wine/run.sh LINUX_BUILD_DIR [WIN32_BUILD_DIR]
#
# LINUX_BUILD_DIR holds the built tidemark and sample_game; WIN32_BUILD_DIR
# (default build-win32 in the source tree) receives the cross build, the
# Wine prefix (kept and reused) and the test folders. Every wait is bounded;
# Wine and Xvfb are stopped at the end. A screenshot of the dialog during a
# run is saved as tidemark-exe-run.png in both build folders.
# TIDEMARK_WINE_FORMAT picks the format (default 160x160-8bpp).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
if [ $# -lt 1 ]; then
  echo "usage: $0 LINUX_BUILD_DIR [WIN32_BUILD_DIR]" >&2
  exit 2
fi
linux_build=$(cd "$1" && pwd) || exit 2
win_build=${2:-$source_dir/build-win32}
mkdir -p "$win_build" && win_build=$(cd "$win_build" && pwd)

fail() {
  echo "wine test: $*" >&2
  echo "0 passed, 1 failed"
  exit 1
}

format_name=${TIDEMARK_WINE_FORMAT:-160x160-8bpp}
case "$format_name" in
  160x160-4bpp) format_code=0x00 ;;
  160x160-8bpp) format_code=0x10 ;;
  320x320-4bpp) format_code=0x80 ;;
  320x320-8bpp) format_code=0x90 ;;
  *) fail "unknown format $format_name" ;;
esac

for tool in tidemark sample_game; do
  [ -x "$linux_build/$tool" ] || fail "$linux_build/$tool is missing: build the Linux side first"
done

# --- packages -------------------------------------------------------------
bash "$source_dir/tools/ensure_packages.sh" g++-mingw-w64-i686 wine wine32:i386 xvfb xdotool \
  fonts-ipafont-gothic imagemagick cmake make || fail "could not install the packages of the Windows test"

# --- cross build ----------------------------------------------------------
echo "== cross-building tidemark.exe into $win_build"
# A build folder configured for another source tree is started afresh.
if [ -f "$win_build/CMakeCache.txt" ] &&
  ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$source_dir" "$win_build/CMakeCache.txt"; then
  rm -rf "$win_build/CMakeCache.txt" "$win_build/CMakeFiles"
fi
cmake -S "$source_dir" -B "$win_build" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$win_build/configure.log" 2>&1 ||
  { cat "$win_build/configure.log"; fail "cross configure failed"; }
cmake --build "$win_build" -j"$(nproc)" --target tidemark tidemark_gui_test tidemark_kernels_test ||
  fail "cross build failed"

# --- the game and the expected databases -----------------------------------
test_dir=$win_build/wine-test
rm -rf "$test_dir"
mkdir -p "$test_dir/expected"
"$linux_build/sample_game" "$test_dir/game" >"$test_dir/sample_game.log" 2>&1 ||
  { cat "$test_dir/sample_game.log"; fail "sample_game failed"; }
"$linux_build/tidemark" convert --game "$test_dir/game" --out "$test_dir/expected" \
  --format "$format_name" --mode all >"$test_dir/convert.log" 2>&1
convert_status=$?
# 1: a failure was reported (the program must then show the same one).
case $convert_status in
  0 | 1) ;;
  *) cat "$test_dir/convert.log"; fail "tidemark convert failed with status $convert_status" ;;
esac
grep -E '^(error|warning): ' "$test_dir/convert.log" >"$test_dir/messages.txt"
expected=()
for db in sorelpdt.pdb sorelsen.pdb; do
  [ -f "$test_dir/expected/$db" ] && expected+=("$test_dir/expected/$db")
done
[ ${#expected[@]} -gt 0 ] || fail "the command line wrote no database: nothing to compare with"

# The listing the D key asks for, as the command line writes it: seen.dmp
# in the parent of the output folder.
mkdir -p "$test_dir/listing/out"
"$linux_build/tidemark" convert --game "$test_dir/game" --out "$test_dir/listing/out" \
  --format "$format_name" --mode scenario --listing >"$test_dir/listing.log" 2>&1
listing_status=$?
case $listing_status in
  0 | 1) ;;
  *) cat "$test_dir/listing.log"; fail "tidemark convert --listing failed with status $listing_status" ;;
esac
grep -E '^(error|warning): ' "$test_dir/listing.log" >"$test_dir/listing-messages.txt"
[ -f "$test_dir/listing/seen.dmp" ] || fail "tidemark convert --listing wrote no seen.dmp"
echo "command line wrote: $(cd "$test_dir/expected" && ls | tr '\n' ' ')(status $convert_status)"
[ -s "$test_dir/messages.txt" ] && { echo "and reported:"; cat "$test_dir/messages.txt"; }

# --- display and Wine -------------------------------------------------------
export WINEPREFIX=$win_build/wine-prefix
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=
watcher_pid=
cleanup() {
  [ -n "$watcher_pid" ] && kill "$watcher_pid" 2>/dev/null
  timeout 20 wineserver -k >/dev/null 2>&1
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

display=
for n in $(seq 91 160); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    display=$n
    break
  fi
done
[ -n "$display" ] || fail "no free X display"
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$test_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
[ -e "/tmp/.X11-unix/X$display" ] || fail "Xvfb did not start"
export DISPLAY=:$display

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== creating the Wine prefix $WINEPREFIX"
  timeout 300 wineboot -i >"$test_dir/wineboot.log" 2>&1 ||
    { cat "$test_dir/wineboot.log"; fail "wineboot failed"; }
fi
# The dialog asks for the Japanese system font; Wine has none of its own, so
# it is pointed at the IPA fonts. Wine draws its own window frames, as there
# is no window manager on the display.
{
  printf '\xef\xbb\xbfWindows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
  printf '"ＭＳ Ｐゴシック"="IPAPGothic"\r\n"MS PGothic"="IPAPGothic"\r\n"MS UI Gothic"="IPAPGothic"\r\n'
  printf '"ＭＳ ゴシック"="IPAGothic"\r\n"MS Gothic"="IPAGothic"\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Decorated"="N"\r\n'
} | iconv -f UTF-8 -t UTF-16 >"$test_dir/settings.reg"
timeout 60 wine regedit /S "$(winepath -w "$test_dir/settings.reg")" >>"$test_dir/wine.log" 2>&1 ||
  fail "could not import the Wine settings"

# --- the picture kernels in 32-bit code ------------------------------------
echo "== the picture kernels' tests as 32-bit Windows code"
timeout 600 wine "$win_build/tidemark_kernels_test.exe" >"$test_dir/kernels.log" 2>&1
kernels_status=$?
if [ "$kernels_status" -eq 0 ] && grep -q '^\[  PASSED  \]' "$test_dir/kernels.log"; then
  grep -E '^\[(==========|  PASSED  )\]' "$test_dir/kernels.log" | tail -n 2
  grep -E 'is not available here' "$test_dir/kernels.log" || true
else
  grep -E 'Failure|FAILED|Unhandled|Expected|Which is' "$test_dir/kernels.log" | head -n 20
  echo "the 32-bit kernels' tests failed (status $kernels_status): see $test_dir/kernels.log"
  [ "$kernels_status" -ne 0 ] || kernels_status=1
fi

# The driver's own folders (the program's copy, its default output folder,
# the picker targets) lie on the prefix's C: drive: Wine's folder browser
# cannot select folders below its Z: drive, which maps the Unix root.
work_dir=$WINEPREFIX/drive_c/tidemark-test
rm -rf "$work_dir"
mkdir -p "$work_dir"

# --- the driver -------------------------------------------------------------
# The driver asks for what only this side can do through files in a shared
# folder: a screenshot of the display, a key pressed on the X server.
host_folder=$test_dir/host
mkdir -p "$host_folder"
screenshot=$win_build/tidemark-exe-run.png
rm -f "$screenshot" "$win_build/tidemark-exe-progress.png"
(
  for _ in $(seq 4000); do
    for request in "$host_folder"/*.request; do
      [ -e "$request" ] || continue
      action=$(basename "$request" .request)
      [ -e "$host_folder/$action.done" ] && continue
      case $action in
        screenshot) import -display ":$display" -window root "$screenshot" >>"$test_dir/host.log" 2>&1 ;;
        screenshot-progress)
          import -display ":$display" -window root "$win_build/tidemark-exe-progress.png" >>"$test_dir/host.log" 2>&1 ;;
        keydown-d)
          # The key goes to the window with the X focus; with no window
          # manager on the display nobody gives it to the program's window.
          timeout 10 xdotool search --name '^PalmSorel converter$' windowfocus >>"$test_dir/host.log" 2>&1
          sleep 0.3
          timeout 10 xdotool keydown d >>"$test_dir/host.log" 2>&1 ;;
        keyup-d) timeout 10 xdotool keyup d >>"$test_dir/host.log" 2>&1 ;;
      esac
      touch "$host_folder/$action.done"
    done
    sleep 0.1
  done
) &
watcher_pid=$!

args=(--exe "$(winepath -w "$win_build/tidemark.exe")"
      --game "$(winepath -w "$test_dir/game")"
      --work "$(winepath -w "$work_dir")"
      --format "$format_code"
      --messages "$(winepath -w "$test_dir/messages.txt")"
      --expect-listing "$(winepath -w "$test_dir/listing/seen.dmp")"
      --listing-messages "$(winepath -w "$test_dir/listing-messages.txt")"
      --host-folder "$(winepath -w "$host_folder")")
for e in "${expected[@]}"; do
  args+=(--expect "$(winepath -w "$e")")
done

echo "== running the GUI checks under Wine (display :$display)"
timeout 360 wine "$win_build/tidemark_gui_test.exe" "${args[@]}" 2>>"$test_dir/wine.log" | tee "$test_dir/driver.log"
status=${PIPESTATUS[0]}
[ -f "$screenshot" ] && cp "$screenshot" "$linux_build/tidemark-exe-run.png" &&
  echo "screenshot at the end of the run: $screenshot (copied to $linux_build/)"
[ -f "$win_build/tidemark-exe-progress.png" ] && cp "$win_build/tidemark-exe-progress.png" "$linux_build/" &&
  echo "screenshot while converting: $win_build/tidemark-exe-progress.png (copied to $linux_build/)"
if ! grep -Eq '^[0-9]+ passed, [0-9]+ failed$' "$test_dir/driver.log"; then
  echo "the driver ended without its summary (status $status); Wine's output:"
  tail -20 "$test_dir/wine.log"
  echo "0 passed, 1 failed"
  [ "$status" -ne 0 ] || status=1
else
  # The driver's summary closes the run, after the screenshot lines.
  grep -E '^[0-9]+ passed, [0-9]+ failed$' "$test_dir/driver.log" | tail -n 1
fi
if [ "$kernels_status" -ne 0 ]; then
  echo "and the 32-bit kernels' tests failed"
  [ "$status" -ne 0 ] || status=$kernels_status
fi
exit "$status"
