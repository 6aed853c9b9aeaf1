# The desktop entry passes desktop-file-validate without a word, and names what the install
# really provides: the program it starts, the window it opens, its icon.
source "$(dirname "$0")/check.sh"

entry=$dist/$app_id.desktop
[[ -f $entry ]] || { fail "no desktop entry $entry"; finish; }

report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate failed"
[[ -z $report ]] || fail "desktop-file-validate reports: $report"

# The value of KEY in the [Desktop Entry] group.
key() { sed -n '/^\[Desktop Entry\]/,/^\[/ s/^'"$1"'=//p' "$entry"; }

exec_line=$(key Exec)
program=${exec_line%% *}
programs_dir=$(dirname "$cli")
[[ -x $programs_dir/$program ]] || fail "Exec starts \"$program\", which the build does not make"
grep -qx "usr/bin/$program" <(grep -v '^#' "$(dirname "$0")/expected_files.txt") ||
  fail "Exec starts \"$program\", which the install does not put in bin/"

# wxGTK names the window's WM_CLASS instance (X11) and application id (Wayland) after the
# program, and desktops match the window to its entry through StartupWMClass.
[[ $(key StartupWMClass) == "$program" ]] ||
  fail "StartupWMClass is \"$(key StartupWMClass)\", not the program's name \"$program\""

icon=$(key Icon)
[[ $icon == "$app_id" ]] || fail "Icon is \"$icon\", not the application id \"$app_id\""
svg=$dist/$icon.svg
if [[ -f $svg ]]; then
  grep -q '<svg ' "$svg" || fail "$svg holds no <svg> element"
  width=$(grep -oE '<svg [^>]*' "$svg" | grep -oE ' width="[0-9]+"' | grep -oE '[0-9]+')
  height=$(grep -oE '<svg [^>]*' "$svg" | grep -oE ' height="[0-9]+"' | grep -oE '[0-9]+')
  [[ -n $width && $width == "$height" ]] || fail "the icon is not square: ${width}x${height}"
else
  fail "no icon $svg"
fi

# A file type the entry claims must reach the program, or "Open with" would start it without
# the file.
if [[ -n $(key MimeType) && ! $exec_line =~ %[fFuU] ]]; then
  fail "MimeType $(key MimeType) is claimed, but Exec \"$exec_line\" passes no file"
fi

finish
