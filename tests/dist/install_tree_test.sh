# `cmake --install` into a scratch DESTDIR puts exactly the files of expected_files.txt under
# the prefix, with the modes a package wants, and what it puts there works from there: the
# programs run, the desktop entry validates in place, the manual pages read from their
# compressed files, and each installed file is the one kept in dist/.
source "$(dirname "$0")/check.sh"

root=$scratch/root
if ! DESTDIR=$root cmake --install "$binary_dir" --prefix /usr >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  fail "cmake --install failed"
  finish
fi

expected=$(grep -vE '^(#|$)' "$(dirname "$0")/expected_files.txt" | LC_ALL=C sort)
actual=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
compare_lists "installed files" "expected_files.txt" "$expected" "the install" "$actual"

# Programs 0755, every other file 0644, every folder 0755, whatever the umask.
while read -r mode path; do
  case $path in
    usr/bin/* | usr/libexec/sorrelin/*) want=755 ;;
    *) want=644 ;;
  esac
  [[ $mode == "$want" ]] || fail "$path has mode $mode, not $want"
done < <(cd "$root" && find . -type f -printf '%m %P\n')
while read -r mode path; do
  [[ $mode == 755 ]] || fail "the folder $path has mode $mode, not 755"
done < <(cd "$root" && find . -mindepth 1 -type d -printf '%m %P\n')

usr=$root/usr
if [[ -x $usr/bin/sorrelin-cli ]]; then
  printed=$("$usr/bin/sorrelin-cli" --version) || fail "the installed sorrelin-cli --version failed"
  [[ $printed == "sorrelin-cli $version" ]] ||
    fail "the installed sorrelin-cli --version printed \"$printed\""
fi

entry=$usr/share/applications/$app_id.desktop
if [[ -f $entry ]]; then
  report=$(desktop-file-validate "$entry" 2>&1) || fail "the installed desktop entry fails: $report"
  [[ -z $report ]] || fail "desktop-file-validate on the installed entry: $report"
fi

for page in sorrelin sorrelin-cli; do
  compressed=$usr/share/man/man1/$page.1.gz
  [[ -f $compressed ]] || continue
  cmp -s <(gzip -dc "$compressed") "$dist/man/$page.1" ||
    fail "$compressed does not hold dist/man/$page.1"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$compressed" 2>&1 >/dev/null) ||
    fail "man cannot read $compressed"
  [[ -z $warnings ]] || fail "man --warnings on $compressed: $warnings"
done

changelog=$usr/share/doc/sorrelin/changelog.gz
if [[ -f $changelog ]]; then
  first=$(gzip -dc "$changelog" | head -n 1)
  [[ $first == "sorrelin ($version) "* ]] ||
    fail "the changelog's newest entry is \"$first\", not version $version"
fi

# Each file copied as it is kept in dist/.
for pair in \
  "share/applications/$app_id.desktop:$app_id.desktop" \
  "share/icons/hicolor/scalable/apps/$app_id.svg:$app_id.svg" \
  "share/metainfo/$app_id.metainfo.xml:$app_id.metainfo.xml" \
  "share/bash-completion/completions/sorrelin-cli:bash-completion/sorrelin-cli" \
  "share/doc/sorrelin/copyright:debian/copyright"; do
  installed=$usr/${pair%%:*}
  kept=$dist/${pair#*:}
  [[ -f $installed ]] || continue
  cmp -s "$installed" "$kept" || fail "$installed differs from $kept"
done

finish
