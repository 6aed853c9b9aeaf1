#!/usr/bin/env bash
# Times the PDF import against pdftotext, the command-line tool of the same PDF library, on a
# real book, in the same run: `sorrelin-cli import BOOK.pdf --edit-file X` against
# `pdftotext BOOK.pdf X`.
#
#   bench/import_vs_pdftotext.sh BUILD_DIR
#
# BUILD_DIR is an optimised build (CMAKE_BUILD_TYPE=Release, no sanitizers) holding
# sorrelin-cli. The book is the gnuplot manual (311 pages) from the Debian package gnuplot-doc,
# fetched once with `apt-get download` and unpacked into
# ${XDG_CACHE_HOME:-~/.cache}/sorrelin-bench; BOOK_PACKAGE and BOOK_PATH (the PDF's path inside
# the package) choose another, e.g. BOOK_PACKAGE=r-doc-pdf
# BOOK_PATH=usr/share/R/doc/manual/fullrefman.pdf for R's 2415-page reference manual.
# RUNS (default 5) is how many timed runs each gets, after one untimed run to warm the caches.
#
# Prints the median wall time and the largest resident memory of each, and the ratio
# pdftotext time / our time (above 1: the import is faster), for the import with one worker
# (--jobs 1) and with its default number of workers (one per core this process may use, up to
# the limit that `sorrelin-cli import --help` states; run the script under `taskset -c 0-3` to
# see it with 4 cores). Fails when the two imports do not write the same bytes.
set -euo pipefail

if [[ $# -ne 1 || ! -x "$1/sorrelin-cli" ]]; then
    echo "usage: $0 BUILD_DIR   (a build holding sorrelin-cli)" >&2
    exit 2
fi
cli=$(realpath "$1/sorrelin-cli")
package=${BOOK_PACKAGE:-gnuplot-doc}
book_path=${BOOK_PATH:-usr/share/doc/gnuplot/gnuplot.pdf}
runs=${RUNS:-5}
for tool in pdftotext pdfinfo apt-get dpkg-deb nproc cmp awk; do
    command -v "$tool" > /dev/null || { echo "$0: $tool is not installed (scripts/deps test)" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "$0: /usr/bin/time is not installed (package time)" >&2; exit 1; }

# The book, downloaded and unpacked once.
unpacked=$("$(dirname "$(realpath "$0")")/helpers/debian_package.sh" "$package")
book=$unpacked/$book_path
[[ -f "$book" ]] || { echo "$0: $package holds no $book_path" >&2; exit 1; }
pages=$(pdfinfo "$book" | awk '$1 == "Pages:" { print $2 }')

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The import with N workers; without --jobs in this build, the one way it has.
import_help=$("$cli" import --help)
if [[ $import_help == *--jobs* ]]; then
    has_jobs=1
else
    has_jobs=0
fi
one_worker=()
[[ $has_jobs -eq 1 ]] && one_worker=(--jobs 1)
variants=(peer ours_one)
[[ $has_jobs -eq 1 ]] && variants+=(ours_default)

command_of() {  # VARIANT OUTPUT: sets the array `command`
    case $1 in
        peer) command=(pdftotext "$book" "$2") ;;
        ours_one) command=("$cli" import --quiet "${one_worker[@]}" "$book" --edit-file "$2") ;;
        ours_default) command=("$cli" import --quiet "$book" --edit-file "$2") ;;
    esac
}

# Appends "SECONDS KILOBYTES" of one run of VARIANT to $work/VARIANT.times; the wall time is
# taken around /usr/bin/time, which adds the same small cost to every variant.
measure() {  # VARIANT OUTPUT
    local start end command
    command_of "$1" "$2"
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$work/rss" "${command[@]}"
    end=$(date +%s%N)
    echo "$(((end - start) / 1000)) $(cat "$work/rss")" | awk '{ print $1 / 1e6, $2 }' \
        >> "$work/$1.times"
}

for variant in "${variants[@]}"; do
    command_of "$variant" "$work/warm-$variant.txt"
    "${command[@]}"
done
for ((run = 1; run <= runs; run++)); do
    for variant in "${variants[@]}"; do measure "$variant" "$work/$variant.txt"; done
    if [[ $has_jobs -eq 1 ]] && ! cmp -s "$work/ours_one.txt" "$work/ours_default.txt"; then
        echo "$0: FAILED: --jobs 1 and the default number of workers wrote different edit" \
            "files:" >&2
        cmp "$work/ours_one.txt" "$work/ours_default.txt" >&2 || true
        exit 1
    fi
done

median() {  # VARIANT: median wall time in seconds
    cut -d' ' -f1 "$work/$1.times" | sort -g |
        awk '{ t[NR] = $1 } END { print NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}
peak() { cut -d' ' -f2 "$work/$1.times" | sort -g | tail -1; }  # VARIANT: kilobytes

cores=$(nproc)
if [[ $has_jobs -eq 1 ]]; then
    many=$(median ours_default)
    many_kb=$(peak ours_default)
    one_label="sorrelin-cli import --jobs 1"
else
    many='' many_kb=''
    one_label="sorrelin-cli import"
fi
echo "book: $book_path from $package $(cat "$unpacked/.version"), $pages pages," \
    "$(stat -c %s "$book") bytes"
echo "cores: $cores (nproc); load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$runs runs each, alternating; median wall time, largest max RSS"
echo "text: ours $(stat -c %s "$work/ours_one.txt") bytes (with the header and page markers)," \
    "pdftotext $(stat -c %s "$work/peer.txt") bytes"
if [[ $has_jobs -eq 1 ]]; then
    echo "--jobs: $(sed -n 's/^ *-j,--jobs N *//p' <<< "$import_help")"
    echo "--jobs 1 and the default number of workers wrote identical files"
else
    echo "this sorrelin-cli has no --jobs: its one import is timed as the single-worker one"
fi
awk -v peer="$(median peer)" -v peer_kb="$(peak peer)" \
    -v one="$(median ours_one)" -v one_kb="$(peak ours_one)" -v one_label="$one_label" \
    -v many="$many" -v many_kb="$many_kb" -v cores="$cores" 'BEGIN {
    printf "%-34s %7.3f s %7.1f MB\n", "pdftotext", peer, peer_kb / 1024
    printf "%-34s %7.3f s %7.1f MB   ratio pdftotext/ours %5.2f" \
        "   (ours/pdftotext %.2f, target <= 1.10)\n",
        one_label, one, one_kb / 1024, peer / one, one / peer
    if (many != "")
        printf "%-34s %7.3f s %7.1f MB   ratio pdftotext/ours %5.2f" \
            "   (target >= 2 on 4 or more cores)\n",
            "sorrelin-cli import (default jobs)", many, many_kb / 1024, peer / many
}'
# How far apart the runs were, to judge the medians by.
for variant in "${variants[@]}"; do
    cut -d' ' -f1 "$work/$variant.times" | sort -g | sed -n '1p;$p' | paste -sd' ' |
        awk -v name="$variant" '{ printf "%s %.2f-%.2f s; ", name, $1, $2 }'
done | sed -e 's/peer/pdftotext/' -e 's/ours_one/--jobs 1/' -e 's/ours_default/default jobs/' \
    -e 's/^/fastest-slowest run: /' -e 's/; $/\n/'
