#!/usr/bin/env bash
# make install and make uninstall put exactly the program, its manual page (gzipped, as
# Debian keeps them), the README, copyright and changelog and the demo packet as an example in
# place below DESTDIR and PREFIX, and take exactly those away again.
#   tests/install/install_test.sh <source dir> <built nobrak2>
# make's -o all keeps install from building a release of its own: the install rules of the
# build directory of the program it is given run.
set -euo pipefail
src=${1:?source dir}
prog=${2:?program}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/nobrak-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# shellcheck source=tests/install/check.sh
source "$(dirname "$0")/check.sh"
run_make() { make --no-print-directory -s -C "$src" -o all PROGRAM="$prog" "$@"; }
files() { (cd "$1" && find . ! -type d | LC_ALL=C sort | tr '\n' ' '); }

for case in "default|$scratch/plain||/usr/local" \
            "PREFIX and a blank in DESTDIR|$scratch/with blank|PREFIX=/opt/nobrak|/opt/nobrak"; do
  IFS='|' read -r what dest prefix_arg prefix <<<"$case"
  args=(DESTDIR="$dest")
  [ -n "$prefix_arg" ] && args+=("$prefix_arg")
  run_make install "${args[@]}"
  bin="$dest$prefix/bin/nobrak2"
  page="$dest$prefix/share/man/man1/nobrak2.1.gz"
  doc="$dest$prefix/share/doc/nobrak2"
  d=".$prefix/share/doc/nobrak2"
  check "$what: installed files" \
        ".$prefix/bin/nobrak2 $d/README.md $d/changelog.gz $d/copyright $d/examples/demo/DEMO.td $d/examples/demo/Nobrak2.cfg .$prefix/share/man/man1/nobrak2.1.gz " \
        "$(files "$dest")"
  check "$what: modes" "755 644 644 644" \
        "$(stat -c %a "$bin" "$page" "$doc/README.md" "$doc/examples/demo/DEMO.td" | tr '\n' ' ' | sed 's/ $//')"
  check "$what: directory modes" "755 755" "$(stat -c %a "$doc" "$doc/examples/demo" | tr '\n' ' ' | sed 's/ $//')"
  cmp -s "$prog" "$bin" && same=yes || same=no
  check "$what: the program is the built one" yes "$same"
  gzip -dc "$page" | cmp -s "$src/docs/nobrak2.1" - && same=yes || same=no
  check "$what: the page is docs/nobrak2.1" yes "$same"
  for f in README.md examples/demo/DEMO.td examples/demo/Nobrak2.cfg; do
    cmp -s "$src/$f" "$doc/$f" && same=yes || same=no
    check "$what: $f as in the source" yes "$same"
  done
  check "$what: the installed program runs" "Nobrak/2 1.45 (02-Jul-1995)" "$("$bin" --version)"

  # Uninstall removes its own files and nothing else that shares their directories.
  echo keep >"$dest$prefix/bin/other-program"
  run_make uninstall "${args[@]}"
  check "$what: after uninstall" ".$prefix/bin/other-program " "$(files "$dest")"
  # A second uninstall finds nothing to remove and is no error.
  run_make uninstall "${args[@]}" && again=ok || again=failed
  check "$what: uninstall again" ok "$again"
done

[ "$failures" -eq 0 ]
