#!/usr/bin/env bash
# Times an offline conversion of a whole book by sorrelin-cli with its default number of
# chapters at once (one worker process per core, up to 8) against the same command with
# --jobs 1 (one chapter at a time), in the same run on the same edit file, and then a second
# conversion with nothing changed, which keeps every file.
#
#   bench/offline_book.sh BUILD_DIR
#
# BUILD_DIR is an optimised build (CMAKE_BUILD_TYPE=Release, no sanitizers, tests on for the
# MP3 decoder) holding sorrelin-cli, sorrelin-speech-worker and bench/mp3_seconds. PAGES
# (default 120) and PAGES_PER_CHAPTER (default 4) change the book; RUNS (default 1) repeats
# each timing, taking turns, and keeps the fastest.
# Prints each time, the ratio --jobs 1 time / default time (above 1: the default is faster),
# the decoded audio length of both runs' files chapter by chapter, and the time of the
# no-change conversion. Fails when any chapter's audio lengths differ by 1% or more, or when
# the second conversion speaks anything.
set -euo pipefail

usage="usage: $0 BUILD_DIR   (a build holding sorrelin-cli, sorrelin-speech-worker and
       bench/mp3_seconds)"
if [[ $# -ne 1 ]]; then
    echo "$usage" >&2
    exit 2
fi
build=$(realpath "$1")
cli=$build/sorrelin-cli
mp3_seconds=$build/bench/mp3_seconds
for program in "$cli" "$build/sorrelin-speech-worker" "$mp3_seconds"; do
    [[ -x "$program" ]] || { echo "$0: $program is missing" >&2; echo "$usage" >&2; exit 2; }
done
pages=${PAGES:-120}
pages_per_chapter=${PAGES_PER_CHAPTER:-4}
runs=${RUNS:-1}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The edit file: about 2000 characters of varied English prose a page.
book=$work/TextToEdit.txt
"$(dirname "$(realpath "$0")")/helpers/prose_book.sh" "$pages" > "$book"
count=$("$cli" chapters --edit-file "$book" --pages "$pages_per_chapter" --json | grep -c '"number"')
characters=$(grep -v '^A benchmark book' "$book" | sed 's/<page>//' | wc -m)

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { print b - a }'; }
convert() {  # FOLDER [OPTIONS...]: prints the wall time
    local folder=$1
    shift
    rm -rf "$folder"
    mkdir -p "$folder"
    local start
    start=$(now)
    "$cli" convert --quiet --speech offline --lang en --edit-file "$book" \
        --pages "$pages_per_chapter" --out "$folder" "$@"
    since "$start"
}
fastest() { tr ' ' '\n' | sort -g | head -1; }

one_times=() default_times=()
for ((run = 0; run < runs; run++)); do
    one_times+=("$(convert "$work/one" --jobs 1)")
    default_times+=("$(convert "$work/default")")
done
one=$(fastest <<< "${one_times[*]}")
default=$(fastest <<< "${default_times[*]}")

# The same conversion again, nothing changed: every file is kept.
start=$(now)
again=$("$cli" convert --speech offline --lang en --edit-file "$book" \
    --pages "$pages_per_chapter" --out "$work/default")
unchanged=$(since "$start")
if ! grep -q "^spoke 0, kept $count, skipped 0 without letters$" <<< "$again"; then
    echo "$0: the second conversion did not keep every chapter:" >&2
    tail -1 <<< "$again" >&2
    exit 1
fi

# Chapter by chapter, the decoded audio of both runs must agree within 1%.
worst=0 same=0 one_audio=0 default_audio=0
for ((k = 1; k <= count; k++)); do
    a=$("$mp3_seconds" "$work/one/$k.mp3")
    b=$("$mp3_seconds" "$work/default/$k.mp3")
    cmp -s "$work/one/$k.mp3" "$work/default/$k.mp3" && same=$((same + 1))
    read -r one_audio default_audio worst < <(awk -v a="$a" -v b="$b" -v sa="$one_audio" \
        -v sb="$default_audio" -v w="$worst" 'BEGIN {
        d = (a > b ? a - b : b - a) / (a > b ? a : b) * 100
        print sa + a, sb + b, (d > w ? d : w) }')
done
if awk -v w="$worst" 'BEGIN { exit !(w >= 1) }'; then
    echo "$0: a chapter's audio length differs by $worst% between the two runs" >&2
    exit 1
fi

workers=$(( $(nproc) < 8 ? $(nproc) : 8 ))
echo "$count chapters of $pages_per_chapter pages, $characters characters, $pages pages"
echo "cores: $(nproc) (nproc); default chapters at once: $workers;" \
    "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v one="$one" -v default="$default" -v unchanged="$unchanged" -v oa="$one_audio" \
    -v da="$default_audio" -v worst="$worst" -v same="$same" -v count="$count" \
    -v chars="$characters" -v runs="$runs" 'BEGIN {
    printf "%-44s %8s %10s %17s\n", "", "time", "audio", "real-time factor"
    printf "%-44s %6.2f s %8.1f s %15.1f x\n", "sorrelin-cli convert --speech offline --jobs 1", \
        one, oa, oa / one
    printf "%-44s %6.2f s %8.1f s %15.1f x\n", "sorrelin-cli convert --speech offline", \
        default, da, da / default
    printf "ratio --jobs 1 / default: %.2f (fastest of %d run(s) each)\n", one / default, runs
    printf "audio lengths: largest difference of a chapter %.3f%%; %d of %d files byte for byte the same\n", \
        worst, same, count
    printf "offline pace: %.2f characters a second of speech\n", chars / oa
    printf "second conversion, nothing changed (every chapter kept): %.3f s\n", unchanged
}'
