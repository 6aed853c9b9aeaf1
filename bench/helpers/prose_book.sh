#!/usr/bin/env bash
# Prints an edit file of PAGES pages for the speech benches: a header block ended by the first
# page marker (a conversion drops everything up to it), then about 2000 characters of varied
# English prose a page, each page opening with its number and closed by its page marker. The
# same PAGES always give the same bytes, so two benches and two runs speak the same book.
#   bench/helpers/prose_book.sh PAGES > TextToEdit.txt
set -euo pipefail
if [[ $# -ne 1 || ! "$1" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 PAGES" >&2
    exit 2
fi
pages=$1
awk -v pages="$pages" '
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
    print "A benchmark book of " pages " pages.<page>"
    for (page = 1; page <= pages; page++) {
        text = "Page " page ".\n"
        while (length(text) < 2000) text = text p[int(rand() * n) + 1] " "
        print text "<page>"
    }
}'
