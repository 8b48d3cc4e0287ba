#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz
# and runs each for SECONDS seconds (default 60). Exits non-zero on any finding (crash, leak, sanitizer
# report, failed check, timeout, memory limit) and prints where its input was saved.
#   scripts/fuzz.sh [SECONDS]
# FUZZ_TARGETS="orders_stream settings" limits the run to some targets.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: scripts/fuzz.sh [SECONDS]   (seconds per target, default 60)" >&2
    exit 2
fi

# The program's libraries and build tools, with clang's fuzzer and sanitizer runtimes.
scripts/install-deps.sh --fuzz

build=build-fuzz
export CCACHE_BASEDIR="$PWD"
started=$(date +%s)
cmake -S fuzz -B "$build" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Two jobs at most: the machine's other builds share its cores.
jobs=$(nproc)
[ "$jobs" -gt 2 ] && jobs=2
cmake --build "$build" -j"$jobs"
echo "Built in $(($(date +%s) - started)) s"

# Seeds: the JSON conformance suite beside the checkout (ORVANE_SHARED_DATA, as the tests take it), the
# tests' own JSON files and a few orders replies for the reply reader; fuzz/seeds/ for the rest.
shared=${ORVANE_SHARED_DATA:-$(dirname "$PWD")/shared/data}
suite="$shared/jsontestsuite/test_parsing"
json_seeds=(tests/data/json fuzz/seeds/orders)
if [ -d "$suite" ]; then
    json_seeds+=("$suite")
else
    echo "note: $suite not found; the JSON target starts from tests/data/json and fuzz/seeds/orders only"
fi

# The sanitizers' settings are this script's own, whatever the caller's (the asan tests turn leaks off).
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
if [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
    export PATH="/usr/lib/llvm-14/bin:$PATH"
fi
export TZ=UTC LC_ALL=C.UTF-8

# The report of a failed run in a log: from the first sanitizer or check line, without libFuzzer's frames.
show_report() {
    local first
    first=$(grep -n -m1 -E '==[0-9]+==(ERROR|WARNING)|==FUZZ CHECK FAILED==|runtime error:|ERROR: libFuzzer|terminate called' "$1" | cut -d: -f1 || true)
    if [ -n "$first" ]; then
        tail -n +"$first" "$1" | grep -v -E '^\s+#[0-9]+ .* in (fuzzer::|main |__libc_start|_start )' | head -60
    else
        tail -40 "$1"
    fi
}

targets=(${FUZZ_TARGETS:-orders_stream value_text settings})
failed=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    log="$build/logs/$target.log"
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    case "$target" in
    orders_stream)
        seeds=("${json_seeds[@]}")
        max_len=16384
        ;;
    value_text)
        seeds=(fuzz/seeds/valuetext)
        max_len=4096
        ;;
    settings)
        seeds=(fuzz/seeds/settings)
        max_len=4096
        ;;
    *)
        echo "unknown fuzz target: $target" >&2
        exit 2
        ;;
    esac

    # The inputs of earlier findings (fuzz/findings/TARGET) are run first, each alone: one that still fails
    # is reported as such. They stay out of the corpus, where the first would stop the fuzzing at its start.
    if [ -d "fuzz/findings/$target" ]; then
        for kept in fuzz/findings/"$target"/*; do
            [ -f "$kept" ] || continue
            set +e
            "$build/fuzz_$target" -rss_limit_mb=2048 -timeout=30 "$kept" >"$log" 2>&1
            rc=$?
            set -e
            if [ "$rc" -ne 0 ]; then
                failed+=("$target")
                echo "!! fuzz_$target: the kept finding $kept still fails. The report:"
                show_report "$log"
            fi
        done
    fi

    for dir in "${seeds[@]}"; do
        find "$dir" -maxdepth 1 -type f ! -name '*.md' -exec cp -f {} "$corpus/" \;
    done
    echo "== fuzz_$target: ${seconds} s, corpus $corpus ($(find "$corpus" -type f | wc -l) inputs)"
    set +e
    "$build/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 -max_len="$max_len" \
        -dict="fuzz/dict/$target.dict" -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" >"$log" 2>&1
    rc=$?
    set -e
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" | sed 's/^/   /' || true
    saved=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log")
    if [ "$rc" -ne 0 ] || [ -n "$saved" ]; then
        failed+=("$target")
        echo "!! fuzz_$target found something (exit $rc). The report (whole log: $log):"
        show_report "$log"
        for f in $saved; do
            echo "!! input saved in $f ($(stat -c %s "$f") bytes); replay: $build/fuzz_$target $f"
        done
    else
        echo "   no finding"
    fi
done

echo "Fuzzing took $(($(date +%s) - started)) s in all, build included"
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: findings in $(printf '%s\n' "${failed[@]}" | sort -u | tr '\n' ' ')(fuzz/README.md tells how one becomes a test)" >&2
    exit 1
fi
