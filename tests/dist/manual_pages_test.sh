# The manual pages format without a single warning from man and groff (the way lintian checks
# them), carry the project's version, and say what the programs do: sorrelin-cli(1) names
# exactly the commands and options that `sorrelin-cli --help` lists, every page lists each
# environment variable the programs read, and sorrelin-cli(1) every exit status it returns.
source "$(dirname "$0")/check.sh"

# The page as plain text, on lines long enough that no word is hyphenated or broken.
plain() { groff -man -Tascii -P-cbou -rLL=300n -rHY=0 "$1" 2>/dev/null; }
# The lines of the page's section NAME, up to the next section heading.
section() { plain "$1" | sed -n '/^'"$2"'$/,/^[A-Z]/p' | sed '1d;$d'; }
# The tags of a section's tagged paragraphs: the text at the left margin, up to the paragraph
# that follows it on the same line (after two spaces) when the tag is short.
tags() { { grep -E '^       [^ ]' || true; } | sed -E 's/^       //; s/  .*//'; }

# The SORRELIN_* variables the program code reads, found where it reads them.
variables=$(grep -rhoE '(getenv|environment)\("[A-Z_]+"\)' --include='*.cpp' \
  --exclude-dir='build*' --exclude-dir=tests --exclude-dir=bench --exclude-dir=fuzz \
  "$source_dir" | grep -oE '"[A-Z_]+"' | tr -d '"' | LC_ALL=C sort -u)
[[ -n $variables ]] || fail "found no environment variable read by the programs"

for page in sorrelin sorrelin-cli; do
  file=$dist/man/$page.1
  [[ -f $file ]] || { fail "no manual page $file"; continue; }

  for width in 80 120; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=$width \
      man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null) || fail "man failed on $file"
    [[ -z $warnings ]] || fail "$page.1 at $width columns: $warnings"
  done

  title=$(grep -m1 '^\.TH ' "$file")
  [[ $title == *'"Sorrelin '"$version"'"'* ]] ||
    fail "$page.1: its .TH line names no \"Sorrelin $version\": $title"
  name=$(section "$file" NAME | sed 's/^ *//')
  [[ $name == "$page - "* ]] || fail "$page.1: its NAME line is \"$name\""

  for heading in SYNOPSIS DESCRIPTION VOICES ENVIRONMENT FILES "EXIT STATUS" "SEE ALSO"; do
    [[ -n $(section "$file" "$heading") ]] || fail "$page.1 has no $heading section"
  done

  listed=$(section "$file" ENVIRONMENT | tags | tr ',' '\n' | sed 's/ //g' | LC_ALL=C sort -u)
  missing=$(comm -23 <(printf '%s\n' "$variables") <(printf '%s\n' "$listed"))
  [[ -z $missing ]] || fail "$page.1 does not list the environment variables: $(echo $missing)"

  grep -q 'TextToEdit.txt' <<<"$(section "$file" FILES)" ||
    fail "$page.1 does not name the edit file under FILES"
done

# sorrelin-cli(1) against the program itself.
page=$dist/man/sorrelin-cli.1
commands=$(help_commands)
for command in $commands; do
  grep -qE "^       sorrelin-cli \[-q\] $command( |$)" <<<"$(section "$page" SYNOPSIS)" ||
    fail "sorrelin-cli.1: the SYNOPSIS has no line for the command $command"
  grep -qE "^$command( |$)" <<<"$(section "$page" COMMANDS | tags)" ||
    fail "sorrelin-cli.1: COMMANDS does not describe $command"
done
in_help=$( (help_options; for command in $commands; do help_options "$command"; done) |
  LC_ALL=C sort -u)
in_page=$(plain "$page" | grep -oE '(^|[][ (|])--?[a-z][a-z-]*' | sed 's/^[][ (|]//' |
  LC_ALL=C sort -u)
compare_lists "options" "sorrelin-cli --help" "$in_help" "sorrelin-cli.1" "$in_page"
described=$(section "$page" OPTIONS | tags | grep -oE -- '(^| )--?[a-z][a-z-]*' | sed 's/ //' |
  LC_ALL=C sort -u)
compare_lists "options described under OPTIONS" "sorrelin-cli --help" "$in_help" \
  "sorrelin-cli.1" "$described"

# Each exit status the program defines is explained.
statuses=$(grep -rhoE 'kExit[A-Za-z]+ = [0-9]+' --include='*.h' \
  --exclude-dir='build*' --exclude-dir=tests "$source_dir" | grep -oE '[0-9]+$' | sort -nu)
[[ -n $statuses ]] || fail "found no exit status defined by sorrelin-cli"
explained=$(section "$page" "EXIT STATUS" | tags | grep -xE '[0-9]+' | sort -nu)
compare_lists "exit statuses" "the program" "$statuses" "sorrelin-cli.1" "$explained"

finish
