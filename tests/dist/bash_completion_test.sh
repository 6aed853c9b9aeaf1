# The bash completion of sorrelin-cli offers exactly the commands and options that
# `sorrelin-cli --help` lists, the voices that --speech accepts and the cleaning steps of
# --clean= as the help names them, folders after --out, and PDFs (and the folders that may
# hold them) where a command takes BOOK.pdf.
source "$(dirname "$0")/check.sh"

completion=$dist/bash-completion/sorrelin-cli
[[ -f $completion ]] || { fail "no completion $completion"; finish; }

# What the completion offers for a command line whose last word is being typed, sorted, one a
# line; run in a fresh bash from the folder given, with the words cut as bash cuts them (at
# spaces, and around "=", which then stands as a word of its own).
complete_line() {
  local folder=$1 line=$2
  (cd "$folder" && bash --norc --noprofile -c '
    source "$1" || exit 1
    complete -p sorrelin-cli | grep -q -- "-F _sorrelin_cli" || exit 1
    read -r -a COMP_WORDS <<<"${2//=/ = }"
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$2
    COMP_POINT=${#2}
    _sorrelin_cli
    printf "%s\n" "${COMPREPLY[@]}"' bash "$completion" "$line") | grep . | LC_ALL=C sort
}

# Commands and options, command by command, against the program's own help.
compare_lists "commands" "sorrelin-cli --help" "$(help_commands)" "completion" \
  "$(complete_line "$scratch" "sorrelin-cli ")"
compare_lists "options before a command" "sorrelin-cli --help" "$(help_options)" "completion" \
  "$(complete_line "$scratch" "sorrelin-cli -")"
for command in $(help_commands); do
  compare_lists "options of $command" "sorrelin-cli $command --help" \
    "$(help_options "$command")" "completion" \
    "$(complete_line "$scratch" "sorrelin-cli $command -")"
  compare_lists "options of $command after --quiet" "sorrelin-cli $command --help" \
    "$(help_options "$command")" "completion" \
    "$(complete_line "$scratch" "sorrelin-cli --quiet $command -")"
done
# A value that happens to be a command's name is no command.
compare_lists "options after --edit-file import" "sorrelin-cli convert --help" \
  "$(help_options convert)" "completion" \
  "$(complete_line "$scratch" "sorrelin-cli convert --edit-file import -")"

# The voices, as the help lists them: "--speech ENGINE:{online,offline}".
voices=$("$cli" convert --help | grep -oE -- '--speech [A-Z]+:\{[a-z,]+\}' | grep -oE '\{.*\}' |
  tr -d '{}' | tr ',' '\n' | LC_ALL=C sort)
[[ -n $voices ]] || fail "sorrelin-cli convert --help lists no voices"
compare_lists "voices" "sorrelin-cli convert --help" "$voices" "completion" \
  "$(complete_line "$scratch" "sorrelin-cli convert --speech ")"
compare_lists "voices after --speech=" "sorrelin-cli convert --help" "$voices" "completion" \
  "$(complete_line "$scratch" "sorrelin-cli convert --speech=")"
compare_lists "voices starting with on" "one voice" "online" "completion" \
  "$(complete_line "$scratch" "sorrelin-cli convert --speech on")"

# The cleaning steps, as the help lists them: "--clean{all}" and "--clean=heads,numbers,...".
steps=$("$cli" import --help | grep -oE -- '--clean(\{[a-z]+\}|=[a-z,]+)' | sed -E 's/^--clean[{=]//' |
  tr -d '}' | tr ',' '\n' | LC_ALL=C sort -u)
[[ -n $steps ]] || fail "sorrelin-cli import --help lists no cleaning steps"
compare_lists "steps after --clean=" "sorrelin-cli import --help" "$steps" "completion" \
  "$(complete_line "$scratch" "sorrelin-cli import --clean=")"
compare_lists "a second step after --clean=heads,n" "the one step starting with n" \
  "heads,numbers" "completion" "$(complete_line "$scratch" "sorrelin-cli convert --clean=heads,n")"

# Files, in a folder holding a few of each kind.
mkdir -p "$scratch/files/Audio books" "$scratch/files/drafts"
touch "$scratch/files/book.pdf" "$scratch/files/Scan.PDF" "$scratch/files/notes.txt"
files=$scratch/files
compare_lists "BOOK.pdf of import" "PDFs and folders" \
  "$(printf '%s\n' "Audio books" Scan.PDF book.pdf drafts | LC_ALL=C sort)" "completion" \
  "$(complete_line "$files" "sorrelin-cli import ")"
compare_lists "BOOK.pdf of convert, after options" "PDFs and folders" \
  "$(printf '%s\n' "Audio books" Scan.PDF book.pdf drafts | LC_ALL=C sort)" "completion" \
  "$(complete_line "$files" "sorrelin-cli convert --pages 2 --out drafts ")"
compare_lists "--out" "folders" "$(printf '%s\n' "Audio books" drafts | LC_ALL=C sort)" \
  "completion" "$(complete_line "$files" "sorrelin-cli convert --out ")"
compare_lists "--edit-file" "every file" \
  "$(printf '%s\n' "Audio books" Scan.PDF book.pdf drafts notes.txt | LC_ALL=C sort)" \
  "completion" "$(complete_line "$files" "sorrelin-cli chapters --edit-file ")"
compare_lists "--edit-file n" "files starting with n" "notes.txt" "completion" \
  "$(complete_line "$files" "sorrelin-cli chapters --edit-file n")"
compare_lists "--replace" "every file" \
  "$(printf '%s\n' "Audio books" Scan.PDF book.pdf drafts notes.txt | LC_ALL=C sort)" \
  "completion" "$(complete_line "$files" "sorrelin-cli convert --replace ")"
compare_lists "BOOK.pdf after --clean" "PDFs and folders" \
  "$(printf '%s\n' "Audio books" Scan.PDF book.pdf drafts | LC_ALL=C sort)" "completion" \
  "$(complete_line "$files" "sorrelin-cli import --clean ")"
compare_lists "--pages" "the word all" "all" "completion" \
  "$(complete_line "$files" "sorrelin-cli chapters --pages ")"
compare_lists "DIR of bundle" "folders" "$(printf '%s\n' "Audio books" drafts | LC_ALL=C sort)" \
  "completion" "$(complete_line "$files" "sorrelin-cli bundle ")"
compare_lists "--out of bundle" "every file" \
  "$(printf '%s\n' "Audio books" Scan.PDF book.pdf drafts notes.txt | LC_ALL=C sort)" \
  "completion" "$(complete_line "$files" "sorrelin-cli bundle drafts --out ")"
compare_lists "--pdf of bundle" "PDFs and folders" \
  "$(printf '%s\n' "Audio books" Scan.PDF book.pdf drafts | LC_ALL=C sort)" "completion" \
  "$(complete_line "$files" "sorrelin-cli bundle --pdf ")"
compare_lists "--cover of bundle" "every file" \
  "$(printf '%s\n' "Audio books" Scan.PDF book.pdf drafts notes.txt | LC_ALL=C sort)" \
  "completion" "$(complete_line "$files" "sorrelin-cli bundle --title Book --cover ")"
for valued in --title --author --year; do
  compare_lists "after bundle $valued" "nothing" "" "completion" \
    "$(complete_line "$files" "sorrelin-cli bundle $valued ")"
done
for valued in --jobs --speech-url --outline-level --from-page --to-page; do
  compare_lists "after $valued" "nothing" "" "completion" \
    "$(complete_line "$files" "sorrelin-cli convert $valued ")"
done

finish
