#!/usr/bin/env bash
# Converts the sample game's scenarios with the command line and reads the
# scenario database back with an independent reader (Palm::PDB from
# libpalm-pdb-perl): record count, unique IDs in table order, even record
# offsets, the counted end entry at the trailer, the long chapter split.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/sample_game" "$work/game"
"$build/tidemark" convert --game "$work/game" --out "$work/out" --mode scenario 2>"$work/stderr"
test -f "$work/out/sorelsen.pdb"

perl -MPalm::PDB -MPalm::Raw -e '
  my ($file) = @ARGV;
  my $pdb = Palm::PDB->new;
  $pdb->Load($file) or die "cannot load $file";
  my $fail = 0;
  sub expect { my ($what, $got, $want) = @_; if ($got ne $want) { print "FAIL $what: got $got, want $want\n"; $fail = 1; } }
  expect("name", $pdb->{name}, "PalmSorel seen File");
  expect("type", $pdb->{type}, "aSNX");
  expect("creator", $pdb->{creator}, "Sorl");
  expect("ctime", $pdb->{ctime}, 0xAF000000 - 2082844800);
  expect("mtime", $pdb->{mtime}, 0xAF000000 - 2082844800);

  # The raw record list, for what Palm::PDB does not show: offsets.
  open(my $fh, "<:raw", $file) or die; local $/; my $raw = <$fh>; close $fh;
  my $count = unpack("n", substr($raw, 76, 2));
  my @r = @{$pdb->{records}};
  expect("records read", scalar @r, $count);
  my $data_start = 78 + 8 * $count + 2;
  for my $i (0 .. $count - 1) {
    my ($offset, $attr) = unpack("N C", substr($raw, 78 + 8 * $i, 5));
    expect("even offset of record $i", $offset % 2, 0);
    expect("attributes of record $i", $attr, 0);
    expect("record $i after the list", $offset >= $data_start ? 1 : 0, 1);
  }
  my $last = unpack("N", substr($raw, 78 + 8 * ($count - 1), 4));
  expect("last entry at the trailer", $last, length($raw) - 4);
  # Palm::PDB runs the last record to the end of the file: just the trailer.
  expect("last record", unpack("H*", $r[-1]{data}), "00000000");

  # Per file of the table: its first record, its second if split; then the
  # text records; then the end entry, counted.
  my ($n, $i, $split) = (0, 0, 0);
  my @empty;
  while ($i < @r && ($r[$i]{id} & 0xFFFF00) != 0x34F500) {
    expect("first record of file $n", sprintf("%x", $r[$i]{id}), sprintf("%x", 0x34F300 + $n));
    push @empty, $n if length($r[$i]{data}) == 0;
    $i++;
    if ($i < @r && $r[$i]{id} == 0x34F400 + $n) { $split++; $i++; }
    $n++;
  }
  expect("scenario files", $n, 63);
  expect("split files", $split, 1);
  expect("files without data (SEEN259, SEEN419)", "@empty", "31 55");
  my $t = 0;
  for (; $i < @r; $i++, $t++) {
    expect("text record $t", sprintf("%x", $r[$i]{id}), sprintf("%x", 0x34F500 + $t));
  }
  expect("numRecords = S + T + 1", $count, $n + $split + $t);
  print $fail ? "FAILED $file\n" : "ok $file: $count records, $split split, " . ($t - 1) . " text records\n";
  exit $fail;
' "$work/out/sorelsen.pdb"
