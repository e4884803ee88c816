#!/usr/bin/env bash
# Load run of ironfield-server on loopback: seeds 100,000 army documents, then drives reads, merge
# writes and "ArmyLevel >= bound, limit 30" queries with wrk at 64 connections and prints a
# Markdown row per load (requests per second, p50, p99).
#   bench/server/run.sh BUILD_DIR sqlite
#   script/with-postgres bench/server/run.sh BUILD_DIR postgresql
# BUILD_DIR is a Release build with -DIRONFIELD_BENCH=ON. DURATION (default 10s), CONNECTIONS
# (64), WRK_THREADS (4) and DOCS (100000) may be set; SERVER_CPUS and WRK_CPUS (taskset lists,
# such as 0-7 and 8-11) pin the server and wrk to cores of their own. Each row ends with the
# machine's one-minute load average at the end of that load.
set -euo pipefail
build=$(realpath "${1:?usage: run.sh BUILD_DIR sqlite|postgresql}")
store=${2:-sqlite}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-64}
wrk_threads=${WRK_THREADS:-4}
docs=${DOCS:-100000}
here=$(cd "$(dirname "$0")" && pwd)
server_exe=$build/server/ironfield-server
seed_exe=$build/bench/server/bench_server_seed

work=$(mktemp -d "${TMPDIR:-/tmp}/ironfield-server-bench.XXXXXX")
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2> /dev/null || true; wait "$server_pid" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

case "$store" in
  sqlite) db="sqlite:$work/bench.db" ;;
  postgresql)
    : "${IRONFIELD_TEST_POSTGRES:?run through script/with-postgres, or set IRONFIELD_TEST_POSTGRES}"
    name="ironfield_bench_$$"
    psql -q "$IRONFIELD_TEST_POSTGRES/postgres" -c "CREATE DATABASE $name"
    db="$IRONFIELD_TEST_POSTGRES/$name" ;;
  *) echo "store must be sqlite or postgresql" >&2; exit 2 ;;
esac

seed_start=$(date +%s.%N)
read -r account token < <("$seed_exe" --db "$db" --count "$docs")
seed_end=$(date +%s.%N)
echo "seeded $docs documents in $(echo "$seed_end - $seed_start" | bc) s (owner $account)"

port=$((20000 + RANDOM % 40000))
server_pin=()
wrk_pin=()
if [ -n "${SERVER_CPUS:-}" ]; then server_pin=(taskset -c "$SERVER_CPUS"); fi
if [ -n "${WRK_CPUS:-}" ]; then wrk_pin=(taskset -c "$WRK_CPUS"); fi
"${server_pin[@]}" "$server_exe" --db "$db" --listen "127.0.0.1:$port" --outbox "$work/outbox" \
  --threads $((connections + 8)) ${SERVER_ARGS:-} > "$work/server.log" 2>&1 &
server_pid=$!
ready=""
for _ in $(seq 100); do
  if ! kill -0 "$server_pid" 2> /dev/null; then break; fi
  if (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null; then ready=1; break; fi
  sleep 0.1
done
if [ -z "$ready" ]; then
  echo "the server did not come up on port $port:" >&2
  cat "$work/server.log" >&2
  exit 1
fi

echo "| store | load | requests/s | p50 | p99 | errors | machine load |"
echo "|---|---|---|---|---|---|---|"
for load in ${LOADS:-reads writes queries}; do
  out=$(LOAD=$load TOKEN=$token DOCS=$docs "${wrk_pin[@]}" wrk -t "$wrk_threads" -c "$connections" -d "$duration" --latency \
    -s "$here/load.lua" "http://127.0.0.1:$port")
  rps=$(echo "$out" | awk '/Requests\/sec/ {print $2}')
  p50=$(echo "$out" | awk '$1 == "50%" {print $2}')
  p99=$(echo "$out" | awk '$1 == "99%" {print $2}')
  errors=$(echo "$out" | awk '/Non-2xx/ {print $5} /Socket errors/ {print}' | paste -sd' ')
  echo "| $store | $load | $rps | $p50 | $p99 | ${errors:-0} | $(cut -d' ' -f1 /proc/loadavg) |"
done
