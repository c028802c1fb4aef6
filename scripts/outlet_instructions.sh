#!/usr/bin/env bash
# Counts the instructions per outlet delivery along the 100-object chains of
# bench/outlet_bench.cpp with callgrind: only the instructions inside one
# pass (the sends, the send guard and the receiving methods) are collected,
# then divided by the deliveries the run made. Instruction counts are stable
# where times are not.
#   scripts/outlet_instructions.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/bench/outlet_bench"
[ -x "$bench" ] || { echo "no $bench: build the benchmarks first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for kind in Int Float; do
    pass="*chain_pass_$(echo "$kind" | tr '[:upper:]' '[:lower:]')*"
    valgrind --tool=callgrind --callgrind-out-file="$work/$kind.out" \
        --toggle-collect="$pass" \
        "$bench" --benchmark_filter="^Count/BM_Outlet${kind}Chain/" \
        --benchmark_format=json --benchmark_out="$work/$kind.json" >/dev/null 2>&1
    python3 - "$kind" "$work/$kind.out" "$work/$kind.json" <<'EOF'
import json, sys
kind, out, report = sys.argv[1:]
total = None
for line in open(out):
    if line.startswith("totals:") or line.startswith("summary:"):
        total = int(line.split()[1])
deliveries = json.load(open(report))["benchmarks"][0]["deliveries"]
print(f"{kind.lower():5} {total / deliveries:6.1f} instructions per delivery"
      f" ({total} over {int(deliveries)} deliveries)")
EOF
done
