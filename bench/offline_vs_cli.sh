#!/usr/bin/env bash
# Times an offline conversion by sorrelin-cli against the command-line pipe a user would write
# for the same job, in the same run on the same text: a 100-page English book in chapters of
# 4 pages, every chapter spoken into its own MP3 file.
#
#   bench/offline_vs_cli.sh BUILD_DIR
#
# BUILD_DIR is an optimised build (CMAKE_BUILD_TYPE=Release, no sanitizers, tests on for the
# MP3 decoder) holding sorrelin-cli, bench/engine_lame_options and bench/mp3_seconds. PAGES and
# PAGES_PER_CHAPTER change the book's size.
#   ours: sorrelin-cli convert --speech offline --edit-file BOOK --pages 4 --out DIR
#         (espeak-ng and LAME in one process)
#   peer: espeak-ng -v en --stdout -f CHAPTER | lame OPTIONS - N.mp3, chapter by chapter, on the
#         very chapter texts the conversion speaks (sorrelin-cli chapters --json), with OPTIONS
#         the engine's own encoder settings (engine_lame_options), so both do the same work.
#   same bit-rate settings: the pipe a user would write, with the engine's mode, VBR level and
#         sample rate but lame's own defaults otherwise (its slower default algorithm quality,
#         and it measures the loudness for ReplayGain, which the engine does not need).
# Prints each one's time and real-time factor (seconds of audio made per second of wall time),
# and the ratio peer time / our time: above 1 means the conversion is faster.
set -euo pipefail

usage="usage: $0 BUILD_DIR   (a build holding sorrelin-cli, bench/engine_lame_options and
       bench/mp3_seconds)"
if [[ $# -ne 1 ]]; then
    echo "$usage" >&2
    exit 2
fi
build=$(realpath "$1")
cli=$build/sorrelin-cli
lame_options=$build/bench/engine_lame_options
mp3_seconds=$build/bench/mp3_seconds
for program in "$cli" "$lame_options" "$mp3_seconds"; do
    [[ -x "$program" ]] || { echo "$0: $program is missing" >&2; echo "$usage" >&2; exit 2; }
done
pages=${PAGES:-100}
pages_per_chapter=${PAGES_PER_CHAPTER:-4}
for tool in espeak-ng lame jq awk; do
    command -v "$tool" > /dev/null || { echo "$0: $tool is not installed (scripts/deps test)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/chapters" "$work/ours" "$work/peer" "$work/peer-defaults"

# The edit file: about 2000 characters of varied English prose a page.
book=$work/TextToEdit.txt
"$(dirname "$(realpath "$0")")/helpers/prose_book.sh" "$pages" > "$book"

# What the conversion will speak, chapter by chapter, in files the pipe reads.
"$cli" chapters --edit-file "$book" --pages "$pages_per_chapter" --json > "$work/chapters.json"
count=$(jq length "$work/chapters.json")
if [[ $(jq '[.[] | select(.skipped)] | length' "$work/chapters.json") -ne 0 ]]; then
    echo "$0: a chapter of the benchmark book would be skipped" >&2
    exit 1
fi
chapters=()
for ((k = 0; k < count; k++)); do
    chapter=$(printf '%s/%04d.txt' "$work/chapters" $((k + 1)))
    jq -j --argjson k "$k" '.[$k].text' "$work/chapters.json" > "$chapter"
    chapters+=("$chapter")
done
options=$("$lame_options")
echo "$count chapters of $pages_per_chapter pages, $(cat "${chapters[@]}" | wc -m) characters"
echo "lame options: $options"

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { print b - a }'; }
peer() {  # FOLDER LAME-OPTIONS...
    local folder=$1 k=0
    shift
    for chapter in "${chapters[@]}"; do
        k=$((k + 1))
        espeak-ng -v en --stdout -f "$chapter" | lame --quiet "$@" - "$folder/$k.mp3"
    done
}

start=$(now)
"$cli" convert --quiet --speech offline --lang en --edit-file "$book" \
    --pages "$pages_per_chapter" --out "$work/ours"
ours=$(since "$start")

start=$(now)
# shellcheck disable=SC2086  # the options are separate words
peer "$work/peer" $options
pipe=$(since "$start")

start=$(now)
# shellcheck disable=SC2046  # the options are separate words
peer "$work/peer-defaults" $(sed -e 's/--noreplaygain//' -e 's/-q [0-9]//' <<< "$options")
defaults=$(since "$start")

for folder in ours peer peer-defaults; do
    files=$(find "$work/$folder" -name '*.mp3' | wc -l)
    if [[ $files -ne $count ]]; then
        echo "$0: $folder wrote $files MP3 files, not $count" >&2
        exit 1
    fi
done
audio() { "$mp3_seconds" "$work/$1"/*.mp3; }
size() { du -sb "$1" | cut -f1; }
echo "cores: $(nproc) (nproc); load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
echo "MP3 bytes: ours $(size "$work/ours"), peer $(size "$work/peer")," \
    "same bit-rate settings $(size "$work/peer-defaults")"
awk -v ours="$ours" -v pipe="$pipe" -v defaults="$defaults" \
    -v ours_audio="$(audio ours)" -v pipe_audio="$(audio peer)" \
    -v defaults_audio="$(audio peer-defaults)" 'BEGIN {
    printf "%-46s %8s %10s %17s\n", "", "time", "audio", "real-time factor"
    printf "%-46s %6.2f s %8.1f s %15.1f x\n", "sorrelin-cli convert --speech offline", \
        ours, ours_audio, ours_audio / ours
    printf "%-46s %6.2f s %8.1f s %15.1f x   ratio peer/ours %.2f\n", \
        "espeak-ng | lame, identical encoder settings", pipe, pipe_audio, pipe_audio / pipe, \
        pipe / ours
    printf "%-46s %6.2f s %8.1f s %15.1f x   ratio peer/ours %.2f\n", \
        "espeak-ng | lame, same bit-rate settings only", defaults, defaults_audio, \
        defaults_audio / defaults, defaults / ours
}'
