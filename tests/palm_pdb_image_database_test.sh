#!/usr/bin/env bash
# Reads the image databases the command line writes with an independent
# reader (Palm::PDB from libpalm-pdb-perl) and checks what it reports.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check() {  # check FILE EXPECTED_MISSING_COUNT_OR_-1
  perl -MPalm::PDB -MPalm::Raw -e '
    my ($file, $want_missing) = @ARGV;
    my $pdb = Palm::PDB->new;
    $pdb->Load($file) or die "cannot load $file";
    my $fail = 0;
    sub expect { my ($what, $got, $want) = @_; if ($got ne $want) { print "FAIL $what: got $got, want $want\n"; $fail = 1; } }
    expect("name", $pdb->{name}, "PalmSorel pdt File");
    expect("type", $pdb->{type}, "aC18");
    expect("creator", $pdb->{creator}, "Sorl");
    expect("ctime", $pdb->{ctime}, 0xAF000000 - 2082844800);
    my @r = @{$pdb->{records}};
    expect("records", scalar @r, 824);
    my $missing = 0;
    for my $i (0 .. $#r) {
      expect("id of record $i", sprintf("%x", $r[$i]{id}), sprintf("%x", 0x34F300 + $i));
      expect("category of record $i", $r[$i]{category}, 0);
      expect("attribute flags of record $i", join(",", grep { $r[$i]{attributes}{$_} } keys %{$r[$i]{attributes} || {}}), "");
      my $d = $r[$i]{data};
      # The reader follows numRecords, so the last record runs on to the end
      # of the file and carries the 4-byte trailer.
      if ($i == $#r) { expect("trailer", unpack("H*", substr($d, -4)), "00000000"); $d = substr($d, 0, -4); }
      if ($d eq "\xFF\xFF\xFF\xFF") { $missing++; next; }
      # A packed image: even length, kind byte = format code + 2.
      expect("even length of record $i", length($d) % 2, 0);
      expect("kind byte of record $i", ord($d) & 0x0F, 2);
    }
    expect("missing images", $missing, $want_missing) if $want_missing >= 0;
    print $fail ? "FAILED $file\n" : "ok $file: 824 records, $missing missing\n";
    exit $fail;
  ' "$1" "$2"
}

# A game folder without a pdt folder: 824 markers, 9,980 bytes.
mkdir "$work/none"
"$build/tidemark" convert --game "$work/none" --out "$work/empty" --mode images 2>/dev/null
test "$(stat -c %s "$work/empty/sorelpdt.pdb")" -eq 9980
check "$work/empty/sorelpdt.pdb" 824

# The sample game in every accepted format.
"$build/sample_game" "$work/game"
present=$(ls "$work/game/pdt" | wc -l)
for f in 160x160-4bpp 160x160-8bpp 320x320-4bpp 320x320-8bpp; do
  "$build/tidemark" convert --game "$work/game" --out "$work/$f" --mode images --format "$f" 2>/dev/null
  check "$work/$f/sorelpdt.pdb" $((824 - present))
done
