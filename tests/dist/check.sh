# Sourced by every install check: the arguments CTest passes, a scratch folder, and a way to
# note a failure and go on, so one run names every broken thing.
set -euo pipefail

source_dir=$1
binary_dir=$2
cli=$3
version=$4
app_id=$5
dist=$source_dir/dist

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
# Prints what differs between two sorted lists, under the names given, and fails when they do.
compare_lists() {
  local what=$1 expected_name=$2 expected=$3 actual_name=$4 actual=$5
  local only_expected only_actual
  only_expected=$(comm -23 <(printf '%s\n' "$expected") <(printf '%s\n' "$actual"))
  only_actual=$(comm -13 <(printf '%s\n' "$expected") <(printf '%s\n' "$actual"))
  if [[ -n $only_expected || -n $only_actual ]]; then
    fail "$what:${only_expected:+ only in $expected_name: $(echo $only_expected);}${only_actual:+ only in $actual_name: $(echo $only_actual)}"
  fi
}
finish() {
  if [[ $failed -ne 0 ]]; then
    exit 1
  fi
  echo "PASS: $(basename "$0" .sh)"
}

# The options that `sorrelin-cli [COMMAND] --help` lists, sorted, one a line: "-q" and
# "--quiet" for "-q,--quiet".
help_options() {
  "$cli" "$@" --help | grep -oE '^  -[-a-z,]+' | tr ',' '\n' | sed 's/^ *//' | LC_ALL=C sort -u
}
# The commands that `sorrelin-cli --help` lists, sorted.
help_commands() {
  "$cli" --help | sed -n '/^Subcommands:/,$p' | grep -oE '^  [a-z]+' | sed 's/^ *//' |
    LC_ALL=C sort
}
