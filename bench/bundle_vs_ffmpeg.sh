#!/usr/bin/env bash
# Times bundling a long book's chapter MP3s into one M4B by sorrelin-cli against ffmpeg doing
# the same job from its command line, in the same run on the same files: both on one core, and
# the bundle also with its default encoders (one per core, up to 8).
#
#   bench/bundle_vs_ffmpeg.sh BUILD_DIR
#
# BUILD_DIR is an optimised build (CMAKE_BUILD_TYPE=Release, no sanitizers, tests on for the
# MP3 decoder) holding sorrelin-cli, bench/engine_lame_options and bench/mp3_seconds.
# CHAPTERS (default 60) and CHAPTER_WORDS (default 1700, about ten minutes of speech) change the
# book's size; RUNS (default 3) how often each side runs, taking turns; CORE (default 0) the
# core the one-core runs are pinned to.
#   ours: sorrelin-cli bundle BOOK --out ours.m4b --no-cover --jobs 1, pinned to one core
#         (decode, mix down, encode mono AAC at 48 kbit/s with the encoder's fast search,
#         chapter marks), and the same without --jobs and unpinned
#   peer: ffmpeg -i "concat:1.mp3|2.mp3|..." -c:a aac -b:a 48k -ac 1 peer.m4b, pinned to one
#         core (the same decoder and encoder in its default two-loop search, no chapter
#         marks), and the same with -aac_coder fast: the very work the bundle does
# The chapters are spoken by espeak-ng and encoded by lame with the offline voice's own encoder
# settings; six different texts take turns through the book. Prints the median time of each,
# the real-time factor (seconds of audio per second of wall time) and the ratio peer / ours:
# above 1 means the bundle is faster.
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
for tool in espeak-ng lame ffmpeg ffprobe taskset awk; do
    command -v "$tool" > /dev/null || { echo "$0: $tool is not installed (scripts/deps test)" >&2; exit 1; }
done
chapters=${CHAPTERS:-60}
words=${CHAPTER_WORDS:-1700}
runs=${RUNS:-3}
core=${CORE:-0}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/texts" "$work/book"

# Six texts of about `words` words of varied English prose, spoken at once.
options=$("$lame_options")
for ((t = 1; t <= 6; t++)); do
    awk -v words="$words" -v seed="$t" '
    BEGIN {
        srand(seed)
        p[1] = "The river ran quietly past the old mill, where the miller'\''s daughter sat reading a letter from her brother."
        p[2] = "Nobody in the village could remember when the bridge had been built; some said the Romans, others a bishop."
        p[3] = "In the evening the lamps were lit one by one along the harbour wall, and the fishermen counted their catch."
        p[4] = "She wrote that the city was louder than she had imagined, and that she had found work in a bookshop."
        p[5] = "Questions of law and custom were settled at the inn on Thursdays, over bread and cheese, by the fire."
        p[6] = "\"Do you think it will rain?\" asked the schoolmaster. \"It always rains in March,\" said the baker."
        n = 6; count = 0
        printf "Chapter %d. ", seed
        while (count < words) { s = p[int(rand() * n) + 1]; printf "%s ", s; count += split(s, w, " ") }
        print ""
    }' > "$work/texts/$t.txt"
    # shellcheck disable=SC2086  # the options are separate words
    (espeak-ng -v en --stdout -f "$work/texts/$t.txt" | lame --quiet $options - "$work/texts/$t.mp3") &
done
wait
concat=""
for ((k = 1; k <= chapters; k++)); do
    cp "$work/texts/$(( (k - 1) % 6 + 1 )).mp3" "$work/book/$k.mp3"
    concat+="${concat:+|}$work/book/$k.mp3"
done
audio=$("$mp3_seconds" "$work/book"/*.mp3)
echo "$chapters chapters, $(awk -v s="$audio" 'BEGIN { printf "%.2f hours", s / 3600 }') of speech," \
    "$(du -sb "$work/book" | cut -f1) bytes of MP3; both pinned to core $core"

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { print b - a }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
peer() {  # OUTPUT EXTRA-OPTIONS...
    local output=$1
    shift
    taskset -c "$core" ffmpeg -nostdin -v error -y -i "concat:$concat" -vn -c:a aac -b:a 48k \
        -ac 1 "$@" "$output"
}
ours_times=() default_times=() peer_times=() fast_times=()
for ((run = 1; run <= runs; run++)); do
    start=$(now)
    taskset -c "$core" "$cli" bundle "$work/book" --out "$work/ours.m4b" --title Bench \
        --no-cover --quiet --jobs 1
    ours_times+=("$(since "$start")")
    start=$(now)
    "$cli" bundle "$work/book" --out "$work/default.m4b" --title Bench --no-cover --quiet
    default_times+=("$(since "$start")")
    start=$(now)
    peer "$work/peer.m4b"
    peer_times+=("$(since "$start")")
    start=$(now)
    peer "$work/fast.m4b" -aac_coder fast
    fast_times+=("$(since "$start")")
done
if ! cmp -s "$work/ours.m4b" "$work/default.m4b"; then
    echo "$0: one encoder and the default encoders wrote different files" >&2
    exit 1
fi

marks=$(ffprobe -v error -show_chapters -of csv "$work/ours.m4b" | grep -c '^chapter')
if [[ $marks -ne $chapters ]]; then
    echo "$0: the bundle has $marks chapter marks, not $chapters" >&2
    exit 1
fi
length() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }
echo "cores: $(nproc) (nproc), default encoders $(( $(nproc) < 8 ? $(nproc) : 8 ));" \
    "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
echo "runs (s): ours --jobs 1 ${ours_times[*]}; ours default ${default_times[*]};" \
    "ffmpeg ${peer_times[*]}; ffmpeg -aac_coder fast ${fast_times[*]}"
line() {  # LABEL TIME FILE
    awk -v label="$1" -v time="$2" -v audio="$audio" -v seconds="$(length "$3")" \
        -v size="$(stat -c %s "$3")" -v ours="$(median "${ours_times[@]}")" 'BEGIN {
        printf "%-52s %6.2f s %8.1f s %11d %8.0f x   time / ours --jobs 1: %.2f\n", \
            label, time, seconds, size, audio / time, time / ours
    }'
}
printf "%-52s %8s %10s %11s %10s\n" "" "time" "length" "bytes" "real-time"
line "sorrelin-cli bundle --jobs 1 (one core)" "$(median "${ours_times[@]}")" "$work/ours.m4b"
line "sorrelin-cli bundle (default encoders, all cores)" "$(median "${default_times[@]}")" \
    "$work/default.m4b"
line "ffmpeg -i concat:... -c:a aac -b:a 48k -ac 1 (one core)" "$(median "${peer_times[@]}")" \
    "$work/peer.m4b"
line "the same with -aac_coder fast (one core)" "$(median "${fast_times[@]}")" "$work/fast.m4b"
