#!/usr/bin/env bash
# Times the offline speech engine against the command-line pipe a user would write for the same
# job, in the same run on the same text: a 100-page English book in chapters of 4 pages, every
# chapter spoken into its own MP3 file.
#
#   bench/offline_vs_cli.sh BUILD/bench/offline_render
#
# Builds nothing: pass the renderer of an optimised build (CMAKE_BUILD_TYPE=Release, no
# sanitizers). PAGES and PAGES_PER_CHAPTER change the book's size.
#   ours: offline_render en OUT chapter files...   (espeak-ng and LAME in one process)
#   peer: espeak-ng -v en --stdout -f CHAPTER | lame OPTIONS - N.mp3, chapter by chapter,
#         with OPTIONS the engine's own encoder settings (offline_render --lame-options), so both
#         do the same work.
#   same bit-rate settings: the pipe a user would write, with the engine's mode, VBR level and
#         sample rate but lame's own defaults otherwise (its slower default algorithm quality,
#         and it measures the loudness for ReplayGain, which the engine does not need).
# Prints both times and the ratio peer time / our time: above 1 means the engine is faster.
set -euo pipefail

if [[ $# -ne 1 || ! -x "$1" ]]; then
    echo "usage: $0 PATH/TO/offline_render" >&2
    exit 2
fi
render=$(realpath "$1")
pages=${PAGES:-100}
pages_per_chapter=${PAGES_PER_CHAPTER:-4}
for tool in espeak-ng lame awk; do
    command -v "$tool" > /dev/null || { echo "$0: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/chapters" "$work/ours" "$work/peer" "$work/peer-defaults"

# About 2000 characters of varied English prose a page, each page opening with its number.
awk -v pages="$pages" -v per="$pages_per_chapter" -v dir="$work/chapters" '
BEGIN {
    srand(7)
    p[1] = "The river ran quietly past the old mill, where the miller'\''s daughter sat reading a letter from her brother, who had gone to sea three winters before."
    p[2] = "Nobody in the village could remember when the bridge had been built; some said the Romans, others a travelling bishop with more money than sense."
    p[3] = "In the evening the lamps were lit one by one along the harbour wall, and the fishermen counted their catch, argued about the weather and went home to supper."
    p[4] = "She wrote that the city was louder than she had imagined, that the trains ran all night, and that she had found work in a bookshop near the university."
    p[5] = "Questions of law and custom were settled at the inn on Thursdays, over bread and cheese, by whoever happened to be sitting nearest the fire."
    p[6] = "\"Do you think it will rain?\" asked the schoolmaster, looking at the grey hills. \"It always rains in March,\" said the baker, \"and in April, and in May.\""
    p[7] = "By 1842 the mill had changed hands four times, and its wheel, twelve feet across, turned only on Sundays, when the water was high and the workmen were at church."
    p[8] = "The letter ended abruptly: the ink had run, the last lines were lost, and only the signature, a hurried initial, could still be read."
    n = 8
    for (page = 1; page <= pages; page++) {
        text = "Page " page ".\n"
        while (length(text) < 2000) text = text p[int(rand() * n) + 1] " "
        chapter = int((page - 1) / per) + 1
        file = sprintf("%s/%04d.txt", dir, chapter)
        print text > file
        if (page % per == 0 || page == pages) close(file)
    }
}'
chapters=("$work"/chapters/*.txt)
options=$("$render" --lame-options)
echo "${#chapters[@]} chapters of $pages_per_chapter pages, $(cat "${chapters[@]}" | wc -c) characters"
echo "lame options: $options"

now() { date +%s.%N; }
peer() {  # FOLDER LAME-OPTIONS...
    local folder=$1 k=0
    shift
    for chapter in "${chapters[@]}"; do
        k=$((k + 1))
        espeak-ng -v en --stdout -f "$chapter" | lame --quiet "$@" - "$folder/$k.mp3"
    done
}

start=$(now)
"$render" en "$work/ours" "${chapters[@]}"
ours=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')

start=$(now)
# shellcheck disable=SC2086  # the options are separate words
peer "$work/peer" $options
pipe=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')

start=$(now)
# shellcheck disable=SC2086
peer "$work/peer-defaults" $(sed -e 's/--noreplaygain//' -e 's/-q [0-9]//' <<< "$options")
defaults=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')

size() { du -sb "$1" | cut -f1; }
echo "MP3 bytes: ours $(size "$work/ours"), peer $(size "$work/peer")"
awk -v ours="$ours" -v pipe="$pipe" -v defaults="$defaults" 'BEGIN {
    printf "offline engine:                                  %8.2f s\n", ours
    printf "espeak-ng | lame, identical encoder settings:    %8.2f s   ratio %.2f\n", pipe, pipe / ours
    printf "espeak-ng | lame, same bit-rate settings only:   %8.2f s   ratio %.2f\n", defaults, defaults / ours
}'
