#!/usr/bin/env bash
# Builds the benchmarks, times the generation of a 1,000,000-card project,
# runs every benchmark on the cached large project and prints the figures,
# the targets and the peak memory of each run.
#
#   bench/run-benchmarks.sh [BUILD_DIR] [--skip-generate] [-- extra benchmark flags]
#
# BUILD_DIR defaults to build-bench in the repository. The benchmark project
# is kept in BUILD_DIR/bench (or KIVCARDS_BENCH_PROJECT) and made on first use.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$repo/build-bench"
skip_generate=0
extra=()
while (($#)); do
  case "$1" in
    --skip-generate) skip_generate=1 ;;
    --) shift; extra=("$@"); break ;;
    -*) echo "usage: $0 [BUILD_DIR] [--skip-generate] [-- benchmark flags]" >&2; exit 2 ;;
    *) build="$(realpath -m "$1")" ;;
  esac
  shift
done

echo "== Building in $build"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$repo" -B "$build" -G Ninja
fi
nice ninja -C "$build" benchmarks

timed() {
  # Runs a command, keeping its peak memory in $peak_kb.
  local log
  log="$(mktemp)"
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -f '%M %e' -o "$log" "$@"
    read -r peak_kb elapsed_s < "$log"
  else
    local start=$SECONDS
    "$@"
    peak_kb="n/a"; elapsed_s=$((SECONDS - start))
  fi
  rm -f "$log"
}

results="$build/bench/results"
mkdir -p "$results"
summary="$results/summary.txt"
: > "$summary"

if ((skip_generate == 0)); then
  echo "== Generating 1,000,000 cards on 50 panels with kivcards-cli"
  scratch="$(mktemp -d)"
  timed nice "$build/bin/kivcards-cli" generate "$scratch/generated.mdb" --cards 1000000 --panels 50
  size_mb=$(( $(stat -c %s "$scratch/generated.mdb") / 1048576 ))
  rm -rf "$scratch"
  echo "generate 1,000,000 cards: ${elapsed_s} s, file ${size_mb} MB, peak memory $((peak_kb / 1024)) MB" | tee -a "$summary"
fi

# bench_server works on a throwaway PostgreSQL server of its own.
server_dir="$build/bench/pgserver"
stop_server() { bash "$repo/scripts/pg-test-server.sh" stop "$server_dir" >/dev/null 2>&1 || true; }
trap stop_server EXIT

for program in "$build"/bench/bench_*; do
  [[ -x "$program" && -f "$program" ]] || continue
  name="$(basename "$program")"
  echo "== $name"
  if [[ "$name" == bench_server ]]; then
    bash "$repo/scripts/pg-test-server.sh" start "$server_dir" >/dev/null
    server_uri="$(bash "$repo/scripts/pg-test-server.sh" uri "$server_dir")"
    # postgresql:///postgres?host=SOCKETS&port=PORT&user=kivcards: a database of its own beside "postgres".
    host="$(sed -n 's/.*host=\([^&]*\).*/\1/p' <<<"$server_uri")"
    port="$(sed -n 's/.*port=\([0-9]*\).*/\1/p' <<<"$server_uri")"
    psql -h "$host" -p "$port" -U kivcards -d postgres -qc 'CREATE DATABASE kivcards_bench'
    export KIVCARDS_BENCH_SERVER="${server_uri/:\/\/\/postgres?/:\/\/\/kivcards_bench?}"
  fi
  timed nice "$program" --benchmark_out="$results/$name.json" --benchmark_out_format=json "${extra[@]}"
  echo "$name: peak memory $((peak_kb / 1024)) MB, whole run ${elapsed_s} s" | tee -a "$summary"
done

echo
echo "== Figures"
python3 - "$results" <<'PY'
import glob, json, os, sys

# Wall-clock and CPU time per benchmark, in milliseconds. On a busy machine
# the CPU time is the steadier figure.
real, cpu, counters = {}, {}, {}
for path in sorted(glob.glob(os.path.join(sys.argv[1], "bench_*.json"))):
    with open(path) as f:
        data = json.load(f)
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration":
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        real[b["name"]] = b["real_time"] * scale
        cpu[b["name"]] = b["cpu_time"] * scale
        counters[b["name"]] = {k: v for k, v in b.items()
                               if k in ("cards", "placed", "messages", "pixels", "median_ms", "worst_ms")}

print(f"{'benchmark':34s} {'wall ms':>10s} {'cpu ms':>10s}")
for name in real:
    extra = ", ".join(f"{k} {int(v)}" for k, v in counters[name].items())
    print(f"{name:34s} {real[name]:10.2f} {cpu[name]:10.2f}  {extra}")

def verdict(ok):
    return "ok" if ok else "OVER"

def ratio(a, b, limit):
    if a in real and b in real:
        r, c = real[a] / real[b], cpu[a] / cpu[b]
        print(f"{a} / {b}: wall {r:.2f}x, cpu {c:.2f}x (target at most {limit}x) {verdict(max(r, c) <= limit)}")

def wall_ratio(a, b, limit):
    # For a yardstick run as another process, whose CPU time is not this one's.
    if a in real and b in real:
        r = real[a] / real[b]
        print(f"{a} / {b}: wall {r:.2f}x (target at most {limit}x) {verdict(r <= limit)}")

def wall_target(name, limit_ms):
    # For a time taken by the clock, whose process goes on working off it.
    if name in real:
        print(f"{name}: wall {real[name]:.2f} ms (target under {limit_ms} ms) {verdict(real[name] < limit_ms)}")

def target(name, limit_ms):
    if name in real:
        print(f"{name}: wall {real[name]:.2f} ms, cpu {cpu[name]:.2f} ms (target under {limit_ms} ms)"
              f" wall {verdict(real[name] < limit_ms)}, cpu {verdict(cpu[name] < limit_ms)}")

def reference(a, b):
    if a in real and b in real:
        print(f"{a} / {b}: wall {real[a] / real[b]:.2f}x, cpu {cpu[a] / cpu[b]:.2f}x (for reference)")

print()
ratio("BM_BoardRefresh_Day", "BM_BareQuery_Day", 1.5)
ratio("BM_BoardRefresh_Week", "BM_BareQuery_Week", 1.5)
ratio("BM_ReanalyseAndDraw_Kiv4", "BM_BareGroupInsert_Kiv4", 1.5)
ratio("BM_ReanalyseAndDraw_Kiv4", "BM_BareDistinctRegroup_Kiv4", 1.3)
ratio("BM_Regroup_Kiv4", "BM_BareDistinctRegroup_Kiv4", 1.3)
reference("BM_BoardRefresh_Day", "BM_BareQuery_DayEveryColumn")
reference("BM_BoardRefresh_Week", "BM_BareQuery_WeekEveryColumn")
reference("BM_BatchWriter_UpdatePanel", "BM_BareSql_UpdatePanel")
reference("BM_BatchWriter_Insert10k", "BM_BareSql_Insert10k")
wall_ratio("BM_CsvAllCardsAllFields/iterations:1/real_time", "BM_ShellCsv_AllCardsAllFields/iterations:1/real_time", 1.3)
target("BM_SignOnCheck/iterations:5", 300)
reference("BM_SignOnCheck/iterations:5", "BM_BareOpenSsl_Pbkdf2/iterations:5")
wall_target("BM_FirstOpenOfTheDay/iterations:3/manual_time", 1000)
wall_ratio("BM_FirstOpenOfTheDay/iterations:3/manual_time", "BM_SecondOpenOfTheDay/iterations:3/manual_time", 1.3)
ratio("BM_DeleteYear/history:0/iterations:3", "BM_BareDeleteYear/history:0/iterations:3", 2)
ratio("BM_DeleteYear/history:1/iterations:3", "BM_BareDeleteYear/history:1/iterations:3", 2)
ratio("BM_ReplaceAddress/iterations:4", "BM_BareUpdateAddress/indexTriggers:1/iterations:4", 1.5)
reference("BM_ReplaceAddress/iterations:4", "BM_BareUpdateAddress/indexTriggers:0/iterations:4")
reference("BM_ReplaceAddressCardByCard/iterations:4", "BM_BareUpdateAddress/indexTriggers:1/iterations:4")
ratio("BM_ServerBoardRefresh", "BM_ServerBoardBareQuery", 1.5)
ratio("BM_ServerFind/rare", "BM_ServerFindBare/rare", 1.5)
ratio("BM_ServerFind/surname", "BM_ServerFindBare/surname", 1.5)
ratio("BM_ServerCardSave/iterations:200", "BM_ServerCardSaveBare/iterations:200", 2)
reference("BM_TransferCards", "BM_BareTransferCards")
reference("BM_Import_Whole100k", "BM_BareSql_Insert100k")
reference("BM_Import_ReadAndCheck100k", "BM_BareSql_Insert100k")
target("BM_PaintBoard_Day", 16)
target("BM_OpenToDrawnBoard", 500)
target("BM_Replicate_999Daily", 500)
reference("BM_Replicate_999Daily", "BM_BareInsert_999")
target("BM_FastCreate_MergeAfterSave", 10)
target("BM_OpenToDrawnBoard_WithFastCreate", 500)
PY
echo
cat "$summary"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
