#!/usr/bin/env bash
# What tidemark convert does with the arguments it is given: a wrong one
# stops it with exit status 2 before anything is written, so the databases
# of an earlier run in the output folder stay as they were; a game named by
# its gameexe.ini converts like its folder.
set -euo pipefail
build=$1
tidemark=$build/tidemark
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$build/sample_game" "$work/game" >/dev/null
mkdir "$work/out"
printf 'the earlier image database\n' >"$work/out/sorelpdt.pdb"
printf 'the earlier scenario database\n' >"$work/out/sorelsen.pdb"

# case | arguments after "convert --out OUT" (GAME: the game folder) | message
refused=(
  "no game|--format 160x160-8bpp|gameexe.ini のパスを指定して下さい"
  "game folder not there|--game $work/no-such-game|game folder $work/no-such-game does not exist; nothing was converted"
  "gameexe.ini not there|--game $work/no-such-game/gameexe.ini|does not exist; nothing was converted"
  "16-bit colour|--game GAME --format 320x320-16bpp|まだ未対応です"
  "unknown format|--game GAME --format 640x480|unknown format 640x480"
  "unknown mode|--game GAME --mode pictures|unknown mode pictures"
  "no threads|--game GAME --jobs 0|--jobs needs a number from 1 to 256"
  "name of one character|--game GAME --given-name 太|--given-name must be exactly two full-width"
  "half-width name|--game GAME --family-name ab|--family-name must be exactly two full-width"
  "value left out|--game GAME --out|--out needs a value"
  "unknown argument|--game GAME --fast|unknown argument --fast"
)
for row in "${refused[@]}"; do
  IFS='|' read -r what arguments message <<<"$row"
  read -ra argv <<<"${arguments//GAME/$work/game}"
  set +e
  "$tidemark" convert --out "$work/out" "${argv[@]}" >"$work/stdout" 2>"$work/stderr"
  status=$?
  set -e
  [ "$status" -eq 2 ] || fail "$what: exit status $status, not 2: $(cat "$work/stderr")"
  grep -qF -- "$message" "$work/stderr" || fail "$what: no \"$message\" in: $(cat "$work/stderr")"
  cmp -s "$work/out/sorelpdt.pdb" <(printf 'the earlier image database\n') || fail "$what: sorelpdt.pdb changed"
  cmp -s "$work/out/sorelsen.pdb" <(printf 'the earlier scenario database\n') || fail "$what: sorelsen.pdb changed"
  [ "$(ls "$work/out")" = "$(printf 'sorelpdt.pdb\nsorelsen.pdb')" ] || fail "$what: left behind: $(ls "$work/out")"
  echo "ok: $what"
done

# Named by its folder and by its gameexe.ini, the game converts the same.
"$tidemark" convert --game "$work/game" --out "$work/by-folder" --jobs 2 >/dev/null 2>&1 || fail "convert by folder"
"$tidemark" convert --game "$work/game/gameexe.ini" --out "$work/by-ini" --jobs 2 >/dev/null 2>&1 ||
  fail "convert by gameexe.ini"
for db in sorelpdt.pdb sorelsen.pdb; do
  cmp -s "$work/by-folder/$db" "$work/by-ini/$db" || fail "$db differs between folder and gameexe.ini"
done
echo "ok: game named by its gameexe.ini"
