# The AppStream metainfo passes appstreamcli's validation offline without an error or a
# warning, and agrees with the desktop entry, the version and the install.
source "$(dirname "$0")/check.sh"

metainfo=$dist/$app_id.metainfo.xml
entry=$dist/$app_id.desktop
[[ -f $metainfo ]] || { fail "no metainfo $metainfo"; finish; }

report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
  fail "appstreamcli validate failed: $report"
if grep -qE '^[EW]: ' <<<"$report"; then
  fail "appstreamcli validate reports: $report"
fi

# The text of each <TAG> element, one a line (the file keeps one element a line).
element() { sed -n 's|^ *<'"$1"'[^>]*>\(.*\)</'"$1"'>$|\1|p' "$metainfo"; }
desktop_key() { sed -n '/^\[Desktop Entry\]/,/^\[/ s/^'"$1"'=//p' "$entry"; }

[[ $(element id) == "$app_id" ]] || fail "<id> is \"$(element id)\", not \"$app_id\""
[[ $(element launchable) == "$app_id.desktop" ]] ||
  fail "<launchable> is \"$(element launchable)\", not the desktop entry $app_id.desktop"
[[ $(element name) == "$(desktop_key Name)" ]] ||
  fail "<name> \"$(element name)\" differs from the desktop entry's \"$(desktop_key Name)\""
[[ $(element summary) == "$(desktop_key Comment)" ]] ||
  fail "<summary> \"$(element summary)\" differs from the desktop entry's Comment"
compare_lists "categories" "metainfo" "$(element category | LC_ALL=C sort)" \
  "desktop entry" "$(desktop_key Categories | tr ';' '\n' | grep . | LC_ALL=C sort)"

newest=$(grep -m1 -oE '<release version="[^"]+"' "$metainfo" | cut -d'"' -f2)
[[ $newest == "$version" ]] || fail "the newest <release> is \"$newest\", not $version"

installed_programs=$(grep -oE '^usr/bin/.+' "$(dirname "$0")/expected_files.txt" |
  sed 's|^usr/bin/||' | LC_ALL=C sort)
compare_lists "provided binaries" "metainfo" "$(element binary | LC_ALL=C sort)" \
  "the install" "$installed_programs"

# Every screenshot the metainfo points at is kept in dist/screenshots/, where it was taken.
while read -r url; do
  shot=$dist/screenshots/$(basename "$url")
  if [[ -f $shot ]]; then
    file -b "$shot" | grep -q '^PNG image data' || fail "$shot is not a PNG"
  else
    fail "the screenshot $url is not kept as $shot"
  fi
done < <(element image)
[[ -n $(element image) ]] || fail "the metainfo shows no screenshot"

finish
