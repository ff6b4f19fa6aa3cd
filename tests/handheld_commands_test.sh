#!/usr/bin/env bash
# The command line's readers end to end: convert the sample game, then
# inspect both databases, preview the pictures, list the texts and the
# bytecode, and see inspect refuse broken copies. (Output goes to files or
# process substitutions: grep -q in a pipe would cut the writer short.)
set -euo pipefail
build=$1
tidemark=$build/tidemark
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$build/sample_game" "$work/game" >/dev/null
"$tidemark" convert --game "$work/game" --out "$work/out" >/dev/null 2>&1 || fail "convert"
pdt=$work/out/sorelpdt.pdb
sen=$work/out/sorelsen.pdb

# Sound databases: exit 0, no fault lines, JSON says ok.
for db in "$pdt" "$sen"; do
  "$tidemark" inspect "$db" >"$work/inspect.txt" || { cat "$work/inspect.txt"; fail "inspect $db"; }
  grep -q '^no faults$' "$work/inspect.txt" || fail "inspect $db says more than no faults"
  "$tidemark" inspect "$db" --json >"$work/inspect.json" || fail "inspect --json $db"
  grep -q '"faults":\[\],"ok":true}$' "$work/inspect.json" || fail "inspect --json $db says not ok"
done
grep -q '^     0  ' <("$tidemark" inspect "$pdt") || fail "inspect lists no record 0"
grep -q '^SEEN100 .*split at' <("$tidemark" inspect "$sen") || fail "inspect shows no split of SEEN100"

# Broken copies: exit 1, one line per fault.
head -c 5000 "$pdt" >"$work/cut.pdb"
cp "$sen" "$work/gap.pdb"
printf '\001' | dd of="$work/gap.pdb" bs=1 seek=$((78 + 8 * $(od -An -tu2 --endian=big -j76 -N2 "$sen"))) conv=notrunc 2>/dev/null
printf 'not a database' >"$work/junk.pdb"
for db in cut gap junk; do
  if "$tidemark" inspect "$work/$db.pdb" >"$work/inspect.txt"; then fail "inspect passed $db.pdb"; fi
  grep -q '^fault: ' "$work/inspect.txt" || fail "no fault line for $db.pdb"
done
grep -q 'gap after the record list' <("$tidemark" inspect "$work/gap.pdb") || fail "gap fault not named"

# Preview: one PNG per picture and the contact sheet, PNG signature and size.
"$tidemark" preview "$pdt" --out "$work/preview" --scale 2 >"$work/preview.txt" || fail "preview"
sheet=$work/preview/contact_sheet.png
[ "$(head -c 8 "$sheet" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "contact sheet is no PNG"
pictures=$(ls "$work/preview" | grep -vc '^contact_sheet.png$')
grep -q "^$pictures pictures written, $((824 - pictures)) missing, 0 broken" "$work/preview.txt" || fail "preview counts: $(cat "$work/preview.txt")"
width=$(od -An -tu4 --endian=big -j16 -N4 "$sheet" | tr -d ' ')
[ "$width" -gt 5000 ] || fail "contact sheet at --scale 2 is only $width pixels wide"
first_png=$(ls "$work/preview"/*.png | grep -v contact_sheet | sed -n 1p)
png_width=$(od -An -tu4 --endian=big -j16 -N4 "$first_png" | tr -d ' ')
[ $((png_width % 2)) -eq 0 ] || fail "a picture at --scale 2 has an odd width"

# Texts: position, tab, UTF-8 text; half-width katakana stay half-width.
"$tidemark" texts "$sen" >"$work/texts.txt" || fail "texts"
[ "$(cut -f1 "$work/texts.txt" | sed -n 1p)" = 000002 ] || fail "first text not at 000002"
grep -q 'ｯ' "$work/texts.txt" || fail "no half-width katakana in the texts"
[ "$(wc -l <"$work/texts.txt")" -gt 100 ] || fail "too few texts"

# Disassembly: labels, inline texts, the split marker of SEEN100.
"$tidemark" disasm "$sen" --file SEEN100 >"$work/disasm.txt" || fail "disasm"
grep -q '^; SEEN100 ' "$work/disasm.txt" || fail "disasm header"
grep -q 'split marker' "$work/disasm.txt" || fail "no split marker"
grep -q '^L[0-9A-F]\{5\}:$' "$work/disasm.txt" || fail "no labels"
grep -q 'text  *[0-9A-F]\{6\} "' "$work/disasm.txt" || fail "no inline text"
"$tidemark" disasm "$sen" >"$work/all.txt" || fail "disasm of all files"
[ "$(grep -c '^; SEEN' "$work/all.txt")" -eq 63 ] || fail "disasm does not list 63 files"
if "$tidemark" disasm "$sen" --file SEEN999 >/dev/null 2>&1; then fail "disasm took an unknown file"; fi
echo "ok: inspect, preview ($pictures pictures), texts, disasm"
