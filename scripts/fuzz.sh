#!/usr/bin/env bash
# Long fuzz runs. Builds the libFuzzer targets with clang in build-fuzz/ and runs each (or the ones
# named) one after another, one process each, until it has made RUNS executions (default 1 000 000) or
# ran SECONDS_MAX seconds (default no limit). New inputs collect in build-fuzz/fuzz/trabalho/<alvo>/corpus;
# a crash input is left in build-fuzz/fuzz/trabalho/<alvo>/artefatos/ — copy it to
# fuzz/regressoes/<alvo>/ so the normal test suite replays it for good.
#   scripts/fuzz.sh                      all targets, 1 000 000 executions each
#   RUNS=5000000 scripts/fuzz.sh entidades leitor
#   SANITIZE=0 scripts/fuzz.sh           without ASan/UBSan (build-fuzz-rapido/): several times faster
# Inputs found by a run without sanitizers are worth replaying with them (the normal ASan build's
# FuzzRepetir tests replay fuzz/corpus and fuzz/regressoes).
set -euo pipefail
cd "$(dirname "$0")/.."

todos=(leitor entidades memini retorno_nfe retorno_cte retorno_mdfe retorno_nfcom pkcs12)
alvos=("$@")
[ ${#alvos[@]} -gt 0 ] || alvos=("${todos[@]}")
runs=${RUNS:-1000000}
segundos=${SECONDS_MAX:-0}

if [ "${SANITIZE:-1}" = "0" ]; then
  dir=build-fuzz-rapido
  sanitizers=OFF
else
  dir=build-fuzz
  sanitizers=ON
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DQUOREL_FUZZ=ON -DQUOREL_FUZZ_SANITIZERS="$sanitizers" \
  -DQUOREL_BUILD_TESTS=OFF -DQUOREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target quorel_fuzz

falhas=0
for alvo in "${alvos[@]}"; do
  trabalho=$dir/fuzz/trabalho/$alvo
  mkdir -p "$trabalho/corpus" "$trabalho/artefatos"
  log=$trabalho/fuzz.log
  echo "== $alvo: $runs execuções (log em $log)"
  if "$dir"/bin/fuzz_"$alvo" -runs="$runs" -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$trabalho/artefatos/" \
    "$trabalho/corpus" "fuzz/corpus/$alvo" >"$log" 2>&1; then
    grep -E "stat::number_of_executed_units" "$log" | sed "s/^/   $alvo /"
  else
    falhas=$((falhas + 1))
    echo "   $alvo: ACHADO — veja $log e $trabalho/artefatos/"
  fi
done
exit $((falhas > 0))
