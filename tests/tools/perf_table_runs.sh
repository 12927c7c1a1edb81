#!/usr/bin/env bash
# The window's measuring command runs from a fresh build and fills every row
# of its table with a figure. Short runs: the figures themselves are not
# checked here (they are measurements, see docs/performance.md).
# Usage: perf_table_runs.sh SOURCE_DIR BUILD_DIR
# Exits 77 (skip) when Xvfb or xdotool are not installed.
set -euo pipefail
source_dir=${1:?usage: perf_table_runs.sh SOURCE_DIR BUILD_DIR}
build_dir=$(cd "${2:?usage: perf_table_runs.sh SOURCE_DIR BUILD_DIR}" && pwd)
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
# The tools' own output goes to a file, shown when the table is not made.
err=$(mktemp "${TMPDIR:-/tmp}/zentorix-perf-table.XXXXXX")
trap 'rm -f "$err"' EXIT
status=0
table=$(MOVES=5 RUNS=2 SECONDS_TO_RUN=2 "$source_dir/tools/perf_table.sh" "$build_dir" 2>"$err") ||
  status=$?
echo "$table"
if [[ "$status" -ne 0 ]]; then
  tail -n 20 "$err"
  echo "FAIL: tools/perf_table.sh exited with $status"
  exit 1
fi
rows=$(grep -c '^| [^w-]' <<<"$table" || true)
[[ "$rows" -eq 7 ]] || { echo "FAIL: $rows rows in the table, expected 7"; exit 1; }
# A row whose tool printed nothing has an empty figure: " frames ( ms)", " MB", "–".
if grep -E '\| (frames|MB|%|–)|\(  *ms\)| / ms|\( ms\)|\(demo  *%\)' <<<"$table"; then
  echo "FAIL: a row has no figure"
  exit 1
fi
echo "PASS"
