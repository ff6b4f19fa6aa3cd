#!/usr/bin/env bash
# Databases that cannot be written: the output folder is read-only, or the
# disk fills up while a database is being written. The command line must
# show the failure, exit with status 1, and leave the databases of an
# earlier run exactly as they were, with no temporary file beside them.
#
# Tests run as root here, and root writes through permission bits, so the
# read-only folder and the full disk are tmpfs mounts in a private mount
# namespace (a user namespace where the system allows one, so a normal user
# can run this too). Without namespaces: a folder without write permission
# for a normal user (chattr +i for root) and ulimit -f for the full disk.
#   tests/output_faults_test.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail
if [ "${1:-}" = --inside ]; then
  # Re-entered in the private mount namespace (see the end).
  bin=$2 work=$3 work_pages=$4 db_pages=$5
else
  bin=$(cd "$1" && pwd)
fi
tidemark=$bin/tidemark

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# convert OUT MODE [limit]: runs a conversion of the game into OUT and
# stores its status and messages in $status and $log.
convert() {
  local out=$1 mode=$2
  set +e
  "$tidemark" convert --game "$work/game" --out "$out" --mode "$mode" --format 160x160-4bpp --jobs 4 \
    >"$work/stdout" 2>"$work/stderr"
  status=$?
  set -e
  log=$(cat "$work/stderr")
}

put_earlier() {
  printf 'the earlier image database\n' >"$1/sorelpdt.pdb"
  printf 'the earlier scenario database\n' >"$1/sorelsen.pdb"
}

# expect_kept OUT WHAT MESSAGE...: status 1, every message shown, both
# earlier databases byte for byte, nothing half-written left.
expect_kept() {
  local out=$1 what=$2
  shift 2
  [ "$status" -eq 1 ] || fail "$what: exit status $status, not 1; messages: $log"
  for message in "$@"; do
    grep -qF "error: $message" <<<"$log" || fail "$what: no \"$message\" in: $log"
  done
  cmp -s "$out/sorelpdt.pdb" <(printf 'the earlier image database\n') || fail "$what: sorelpdt.pdb changed"
  cmp -s "$out/sorelsen.pdb" <(printf 'the earlier scenario database\n') || fail "$what: sorelsen.pdb changed"
  if ls "$out" | grep -q '\.part$'; then fail "$what: a temporary file is left: $(ls "$out")"; fi
  echo "ok: $what"
}

image_failed='sorelpdt.pdbの作成に失敗しました'
scenario_failed='sorelsen.pdbの作成に失敗しました'
work_file_failed='作業フォルダのファイル'

# Free 4 KiB pages of the file system holding folder $1.
free_pages() { echo $(( $(stat -f -c '%a * %S' "$1") / 4096 )); }

# Leaves exactly $2 free pages in the (tmpfs) folder $1.
leave_free() {
  local folder=$1 pages=$2
  local fill=$(( $(free_pages "$folder") - pages ))
  [ "$fill" -ge 0 ] || fail "the tmpfs at $folder is too small"
  head -c $(( fill * 4096 )) /dev/zero >"$folder/filler" || fail "could not fill $folder"
  [ "$(free_pages "$folder")" -eq "$pages" ] || fail "could not leave $pages pages free in $folder"
}

pages_of() {  # pages the files under folder $1 take
  local total=0 size
  while read -r size; do total=$(( total + (size + 4095) / 4096 )); done < <(find "$1" -type f -printf '%s\n')
  echo "$total"
}

inside_namespace() {
  # Read-only output folder: both builds fail to write, the earlier files stay.
  mkdir -p "$work/ro"
  mount -t tmpfs -o size=4m tmpfs "$work/ro"
  put_earlier "$work/ro"
  # A read-only bind over it: remounting the tmpfs itself is refused in a
  # user namespace.
  mount --bind "$work/ro" "$work/ro"
  mount -o remount,bind,ro "$work/ro"
  convert "$work/ro" all
  expect_kept "$work/ro" "read-only output folder" "$scenario_failed" "$image_failed"
  umount "$work/ro"
  umount "$work/ro"

  # The disk fills up while the image database is written.
  mkdir -p "$work/full-images"
  mount -t tmpfs -o size=4m tmpfs "$work/full-images"
  put_earlier "$work/full-images"
  leave_free "$work/full-images" 2
  convert "$work/full-images" images
  expect_kept "$work/full-images" "disk full while writing sorelpdt.pdb" "$image_failed"
  umount "$work/full-images"

  # The disk fills up while the scenario database is written: room for the
  # extracted work files and half the database.
  mkdir -p "$work/full-scenario"
  mount -t tmpfs -o size=8m tmpfs "$work/full-scenario"
  put_earlier "$work/full-scenario"
  leave_free "$work/full-scenario" $(( work_pages + db_pages / 2 ))
  convert "$work/full-scenario" scenario
  grep -qF "$work_file_failed" <<<"$log" && fail "the work files did not fit: $log"
  expect_kept "$work/full-scenario" "disk full while writing sorelsen.pdb" "$scenario_failed"
  [ ! -e "$work/full-scenario/tmp" ] || fail "the work folder was not cleaned up"
  umount "$work/full-scenario"
}

if [ "${1:-}" = --inside ]; then
  inside_namespace
  exit 0
fi

work=$(mktemp -d)
cleanup() {
  chattr -i "$work/locked" 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"$bin/sample_game" "$work/game"

# What the scenario build needs: its work files (the listing leaves them)
# and the database, in pages.
"$tidemark" convert --game "$work/game" --out "$work/probe/out" --mode scenario --listing >/dev/null 2>&1
"$tidemark" convert --game "$work/game" --out "$work/probe/db" --mode scenario >/dev/null 2>&1
work_pages=$(pages_of "$work/probe/out/tmp")
db_pages=$(pages_of "$work/probe/db")
[ "$db_pages" -ge 2 ] || fail "the sample scenario database is too small for this test"

namespace=()
if [ -n "${TIDEMARK_NO_NAMESPACE:-}" ]; then
  :  # to try the fallback below where namespaces work
elif unshare -rm true 2>/dev/null; then
  namespace=(unshare -rm)
elif [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  namespace=(unshare -m)
fi
if [ ${#namespace[@]} -gt 0 ]; then
  "${namespace[@]}" bash "$0" --inside "$bin" "$work" "$work_pages" "$db_pages"
  exit 0
fi

echo "no mount namespace here: read-only by permissions, full disk by ulimit -f"
mkdir -p "$work/locked"
put_earlier "$work/locked"
if [ "$(id -u)" -ne 0 ]; then
  chmod a-w "$work/locked"
elif ! chattr +i "$work/locked" 2>/dev/null; then
  echo "SKIP: root without mount namespaces or chattr cannot make a folder read-only"
  exit 77
fi
convert "$work/locked" all
expect_kept "$work/locked" "read-only output folder" "$scenario_failed" "$image_failed"

# Every file is limited to 8 KiB: the image database (at least 9,980 bytes)
# cannot be written whole.
mkdir -p "$work/limited"
put_earlier "$work/limited"
set +e
(ulimit -f 8; trap '' XFSZ; "$tidemark" convert --game "$work/game" --out "$work/limited" --mode images \
  --format 160x160-4bpp >"$work/stdout" 2>"$work/stderr")
status=$?
set -e
log=$(cat "$work/stderr")
expect_kept "$work/limited" "file size limit while writing sorelpdt.pdb" "$image_failed"
echo "not checked here: a full disk while writing sorelsen.pdb (its work files are larger than the database)"
