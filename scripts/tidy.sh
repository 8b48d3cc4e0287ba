#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over the project's own C++ files of a configured build folder.
#   scripts/tidy.sh [BUILD_DIR] [--all]
# Without --all only the changed files are checked: those that differ (committed or not) from the base,
# ORVANE_TIDY_BASE or else where HEAD left main (on main itself: the last commit). A changed header
# brings in its .cpp of the same name. A whole run takes several minutes on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-ci
all=0
for arg in "$@"; do
    case "$arg" in
        --all) all=1 ;;
        *) build_dir=$arg ;;
    esac
done
[ -f "$build_dir/compile_commands.json" ] || { echo "tidy: no $build_dir/compile_commands.json; configure first" >&2; exit 1; }

mapfile -t known < <(python3 -c '
import json, os, sys
root = os.getcwd() + "/"
for entry in json.load(open(sys.argv[1])):
    f = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if f.startswith(root) and f.endswith(".cpp") and f[len(root):].split("/")[0] in ("src", "tests", "tools", "bench"):
        print(f[len(root):])
' "$build_dir/compile_commands.json" | sort -u)

if [ "$all" -eq 1 ]; then
    files=("${known[@]}")
else
    base=${ORVANE_TIDY_BASE:-}
    if [ -z "$base" ]; then
        base=$(git merge-base HEAD main 2>/dev/null || git rev-parse HEAD)
        [ "$base" = "$(git rev-parse HEAD)" ] && base=$(git rev-parse -q --verify HEAD~1 || echo HEAD)
    fi
    mapfile -t changed < <(git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.h'; git ls-files --others --exclude-standard -- '*.cpp' '*.h')
    wanted=()
    for f in "${changed[@]}"; do wanted+=("${f%.*}.cpp"); done
    files=()
    for f in "${known[@]}"; do
        for w in "${wanted[@]}"; do [ "$f" = "$w" ] && { files+=("$f"); break; }; done
    done
fi

if [ ${#files[@]} -eq 0 ]; then
    echo "tidy: no changed C++ files"
    exit 0
fi
echo "tidy: ${#files[@]} file(s)"
# run-clang-tidy takes path patterns; each file becomes one, anchored and escaped.
mapfile -t patterns < <(printf "$PWD/%s\n" "${files[@]}" | sed 's|[.+]|\\&|g; s|^|^|; s|$|$|')
status=0
run-clang-tidy -p "$build_dir" -j"$(nproc)" -quiet "${patterns[@]}" >"$build_dir/tidy.log" 2>&1 || status=$?
# The findings, without the per-file chatter.
sed -i 's/\x1b\[[0-9;]*m//g' "$build_dir/tidy.log"
grep -v -e '^[0-9]* warnings\? generated\.$' -e '^clang-tidy[-0-9]* ' -e '^Suppressed [0-9]* warnings' \
        -e '^Use -header-filter=' -e '^$' "$build_dir/tidy.log" || true
[ "$status" -eq 0 ] && echo "tidy: no findings" || echo "tidy: findings above (full log: $build_dir/tidy.log)" >&2
exit "$status"
