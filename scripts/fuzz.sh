#!/usr/bin/env bash
# Builds every fuzz target (tests/fuzz/NAME_fuzz.cpp) with clang's libFuzzer
# and the address and undefined-behaviour sanitizers, then runs each: for 60
# seconds when CI is set, else over its saved corpus (tests/fuzz/corpus/NAME).
set -euo pipefail
cd "$(dirname "$0")/.."

out=build-fuzz
sanitize=address,undefined
# Methods are plain functions called through the prototype their type codes
# describe, which clang's function-type check would report on every call.
nofunction=-fno-sanitize=function

# The runtime library, built by clang with the fuzzer's coverage hooks.
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,$sanitize $nofunction -fno-sanitize-recover=all -fno-omit-frame-pointer" \
    -DZUN_BUILD_APP=OFF -DZUN_BUILD_BENCH=OFF >/dev/null
cmake --build "$out" --target zun_shell -j "$(nproc)"
libs=("$out/src/libzun_shell.a" "$out/src/libzun_builtins.a" "$out/src/libzun_patcher.a" "$out/src/libzun_files.a" "$out/src/libzun_sched.a" "$out/src/libzun_kernel.a")

status=0
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

for target in tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$target" _fuzz.cpp)
    corpus=tests/fuzz/corpus/$name
    mkdir -p "$corpus"
    clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,$sanitize $nofunction -fno-sanitize-recover=all \
        -fno-omit-frame-pointer -Isrc "$target" "${libs[@]}" \
        $(pkg-config --libs libffi) -lpthread -ldl -o "$out/${name}_fuzz"
    # The fuzzer's running report goes to a log; its tail is shown when it fails.
    log="$out/${name}_fuzz.log"
    if [[ -n "${CI:-}" ]]; then
        # New finds go to a scratch folder; the saved corpus stays as committed.
        mkdir -p "$out/corpus/$name"
        run=("$out/${name}_fuzz" -artifact_prefix="$out/" -max_total_time=60 -timeout=10 -rss_limit_mb=4096
             "$out/corpus/$name" "$corpus")
    else
        run=("$out/${name}_fuzz" -artifact_prefix="$out/" -runs=0 "$corpus")
    fi
    if "${run[@]}" >"$log" 2>&1; then
        echo "fuzz $name: $(grep -E '^(Done|#[0-9]+ +DONE)' "$log" | tail -n 1)"
    else
        tail -n 40 "$log"
        echo "fuzz $name: FAILED (see $log)"
        status=1
    fi
done
exit $status
