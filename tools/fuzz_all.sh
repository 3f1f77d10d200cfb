#!/usr/bin/env bash
# Runs a libFuzzer campaign of every fuzz target, one after another, each for the given number of
# seconds (default 600), under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer.
# Usage: tools/fuzz_all.sh [seconds] [target...]   (targets by name: image, blit, sprite, ...)
# New inputs go to build/fuzz-work/<target>/, findings and logs to build/fuzz-work/<target>/;
# the saved corpus in fuzz/corpus/<target>/ is read, never written.
set -euo pipefail
seconds=${1:-600}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
work=$root/build/fuzz-work

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOLK_BUILD_FUZZERS=ON -DZOLK_SANITIZE=ON -DZOLK_BUILD_TESTS=OFF -DZOLK_BUILD_BENCHMARKS=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^zolk_fuzzer(\([a-z0-9_]*\) .*/\1/p' "$root/fuzz/CMakeLists.txt")
fi
cmake --build "$build" --target $(printf 'zolk_%s_fuzzer ' "${targets[@]}")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
status=0
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus"
  echo "== $target: ${seconds}s"
  if ! (cd "$work/$target" && "$build/fuzz/zolk_${target}_fuzzer" -max_total_time="$seconds" -timeout=25 \
          -rss_limit_mb=3072 -print_final_stats=1 corpus "$root/fuzz/corpus/$target" >log.txt 2>&1); then
    echo "   finding: see $work/$target/log.txt and the crash-* file beside it"
    status=1
  fi
  grep -E '^stat::number_of_executed_units' "$work/$target/log.txt" | sed 's/^/   /' || true
done
exit $status
