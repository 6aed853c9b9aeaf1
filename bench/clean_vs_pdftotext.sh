#!/usr/bin/env bash
# Judges `sorrelin-cli import --clean` on real books that ship with Debian, against pdftotext's
# text of the same PDFs, and times the cleaning in the same run.
#
#   bench/clean_vs_pdftotext.sh BUILD_DIR [PACKAGE:PATH ...]
#
# BUILD_DIR is an optimised build (CMAKE_BUILD_TYPE=Release, no sanitizers) holding
# sorrelin-cli and bench/clean_check. Each book is PACKAGE:PATH, the PDF's path inside the
# Debian package; by default the gnuplot 5.4 manual (LaTeX, 311 pages, the book title and page
# number on every page), "Writing R Extensions" (Texinfo, 236 pages, the chapter's title on
# each page of the chapter) and the Why3 manual (Sphinx, 184 pages, the book's title above and
# chapter and section titles on alternating pages below). Packages are fetched once with
# `apt-get download` into ${XDG_CACHE_HOME:-~/.cache}/sorrelin-bench, as
# bench/import_vs_pdftotext.sh does.
#
# For each book: the running heads and feet of the original (texts that are the first or last
# line of 10 or more pages) must each be left at a page end on at most 2 pages, and at least
# 99% of the words pdftotext finds outside the first and last lines of pages must still be
# there (bench/helpers/clean_check.cpp says how each is counted). It also checks that --clean
# writes as many pages as the plain import, and prints the time of `import --clean` against
# the plain import and against pdftotext (median of RUNS, default 5), and the cleaning alone
# in-process.
# Exits 1 when a check fails on any book.
set -euo pipefail

if [[ $# -lt 1 || ! -x "$1/sorrelin-cli" || ! -x "$1/bench/clean_check" ]]; then
    echo "usage: $0 BUILD_DIR [PACKAGE:PATH ...]   (a build holding sorrelin-cli and" \
        "bench/clean_check)" >&2
    exit 2
fi
cli=$(realpath "$1/sorrelin-cli")
check=$(realpath "$1/bench/clean_check")
shift
books=("$@")
if [[ ${#books[@]} -eq 0 ]]; then
    books=(gnuplot-doc:usr/share/doc/gnuplot/gnuplot.pdf
        r-doc-pdf:usr/share/R/doc/manual/R-exts.pdf
        why3-doc-pdf:usr/share/doc/why3-doc-pdf/manual.pdf)
fi
runs=${RUNS:-5}
for tool in pdftotext pdfinfo apt-get dpkg-deb awk; do
    command -v "$tool" > /dev/null || { echo "$0: $tool is not installed (scripts/deps)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() {  # COMMAND...: the wall time of one run, in seconds
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { print ns / 1e9 }'
}
median() { sort -g | awk '{ t[NR] = $1 } END { print NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }

echo "cores: $(nproc) (nproc); load average $(cut -d' ' -f1-3 /proc/loadavg)"
failed=0
for book in "${books[@]}"; do
    package=${book%%:*}
    path=${book#*:}
    unpacked=$("$(dirname "$(realpath "$0")")/helpers/debian_package.sh" "$package")
    pdf=$unpacked/$path
    [[ -f "$pdf" ]] || { echo "$0: $package holds no $path" >&2; exit 1; }
    pages=$(pdfinfo "$pdf" | awk '$1 == "Pages:" { print $2 }')
    echo
    echo "== $path from $package $(cat "$unpacked/.version"), $pages pages"

    pdftotext "$pdf" "$work/peer.txt"
    "$cli" import --quiet "$pdf" --edit-file "$work/raw.txt"
    "$cli" import "$pdf" --clean --edit-file "$work/clean.txt" | sed -n 2p
    if [[ $(grep -c '<page>' "$work/raw.txt") -ne $(grep -c '<page>' "$work/clean.txt") ]]; then
        echo "FAILED: --clean wrote another number of pages than the plain import" >&2
        failed=1
    fi
    "$check" "$work/peer.txt" "$work/raw.txt" "$work/clean.txt" || failed=1

    : > "$work/peer.times"; : > "$work/plain.times"; : > "$work/clean.times"
    for ((run = 1; run <= runs; run++)); do
        seconds pdftotext "$pdf" "$work/timed-peer.txt" >> "$work/peer.times"
        seconds "$cli" import --quiet "$pdf" --edit-file "$work/timed-plain.txt" >> "$work/plain.times"
        seconds "$cli" import --quiet --clean "$pdf" --edit-file "$work/timed-clean.txt" \
            >> "$work/clean.times"
    done
    awk -v peer="$(median < "$work/peer.times")" -v plain="$(median < "$work/plain.times")" \
        -v clean="$(median < "$work/clean.times")" -v runs="$runs" 'BEGIN {
        printf "median of %d runs: pdftotext %.3f s, import %.3f s, import --clean %.3f s\n",
            runs, peer, plain, clean
        printf "import --clean / import %.3f; (import --clean - import) / pdftotext %.3f\n",
            clean / plain, (clean - plain) / peer
    }'
done
echo
if [[ $failed -ne 0 ]]; then
    echo "FAILED on at least one book"
    exit 1
fi
echo "PASSED on every book"
