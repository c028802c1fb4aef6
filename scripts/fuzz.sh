#!/usr/bin/env bash
# Builds every fuzz target (tests/fuzz/NAME_fuzz.cpp) with clang's libFuzzer
# and the address and undefined-behaviour sanitizers, then runs them side
# by side, each in a private home: over its saved inputs
# (tests/fuzz/corpus/NAME), and when CI is set for 60 seconds of new inputs
# after them. As many run at once as the cores and the memory allow, each
# held to FUZZ_RSS_MB (2048, libFuzzer's own default) of memory; FUZZ_JOBS
# sets the number instead.
set -euo pipefail
cd "$(dirname "$0")/.."

out=build-fuzz
sanitize=address,undefined
# Methods are plain functions called through the prototype their type codes
# describe, which clang's function-type check would report on every call.
nofunction=-fno-sanitize=function
flags="-fsanitize=fuzzer-no-link,$sanitize $nofunction -fno-sanitize-recover=all -fno-omit-frame-pointer"

cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitize" \
    -DZUN_BUILD_APP=OFF -DZUN_BUILD_BENCH=OFF -DZUN_FUZZ=ON >/dev/null
cmake --build "$out" --target zun_fuzz_targets -j "$(nproc)"

names=()
for target in tests/fuzz/*_fuzz.cpp; do
    names+=("$(basename "$target" _fuzz.cpp)")
done

# How many run at once: a quarter of the available memory is kept free.
rss_mb=${FUZZ_RSS_MB:-2048}
available_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
slots=${FUZZ_JOBS:-$(( available_mb * 3 / 4 / rss_mb ))}
(( slots > $(nproc) )) && slots=$(nproc)
(( slots > ${#names[@]} )) && slots=${#names[@]}
(( slots < 1 )) && slots=1

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Runs one target; its report goes to a log and its exit status to a file.
run_one() {
    local name=$1 corpus=tests/fuzz/corpus/$1 home=$out/home/$1
    local log=$out/${name}_fuzz.log
    rm -rf "$home" "$out/${name}_fuzz.status"
    mkdir -p "$corpus" "$home/.config" "$home/.local/share" "$home/.cache" "$home/tmp"
    mkdir -m 0700 "$home/run"
    # The target's standard output is closed (-close_fd_mask=1): without a
    # display the console mirrors every line there, and a minute of documents
    # posts hundreds of megabytes. The fuzzer reports on standard error.
    local run=("$out/${name}_fuzz" -artifact_prefix="$out/${name}-" -rss_limit_mb="$rss_mb" -close_fd_mask=1)
    # A target's own options, on its first line: "// fuzz: -max_len=65536".
    local own own_options
    own=$(sed -n '1s|^// fuzz: ||p' "tests/fuzz/${name}_fuzz.cpp")
    [[ -n $own ]] && read -r -a own_options <<<"$own" && run+=("${own_options[@]}")
    if [[ -n "${CI:-}" ]]; then
        # New finds go to a scratch folder; the saved corpus stays as committed.
        mkdir -p "$out/corpus/$name"
        run+=(-max_total_time=60 -timeout=10 "$out/corpus/$name" "$corpus")
    else
        run+=(-runs=0 "$corpus")
    fi
    local status=0
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache \
        XDG_RUNTIME_DIR=$home/run TMPDIR=$home/tmp "${run[@]}" >"$log" 2>&1 || status=$?
    echo "$status" >"$out/${name}_fuzz.status"
}

echo "fuzz: ${#names[@]} targets, $slots at once, $rss_mb MiB each at most"
for name in "${names[@]}"; do
    while (( $(jobs -rp | wc -l) >= slots )); do
        wait -n || true
    done
    run_one "$name" &
done
wait

status=0
for name in "${names[@]}"; do
    log=$out/${name}_fuzz.log
    if [[ "$(cat "$out/${name}_fuzz.status")" == 0 ]]; then
        echo "fuzz $name: $(grep -E '^(Done|#[0-9]+ +DONE)' "$log" | tail -n 1)"
    else
        tail -n 40 "$log"
        echo "fuzz $name: FAILED (see $log)"
        status=1
    fi
done
exit $status
