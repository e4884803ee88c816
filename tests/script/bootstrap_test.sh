#!/usr/bin/env bash
# script/bootstrap against stand-ins for dpkg-query, apt-get, sudo and sleep: it waits while
# another package manager holds the lock, and fails at once on any other apt error.
set -uo pipefail
bootstrap=$(cd "$(dirname "$0")/../.." && pwd)/script/bootstrap
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat > "$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
exit 1  # nothing is installed
STUB
cat > "$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
exec "$@"
STUB
cat > "$work/bin/sleep" <<'STUB'
#!/usr/bin/env bash
exit 0
STUB
# apt-get: the first $LOCKED calls find the lock held, then it answers $THEN.
cat > "$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
n=$(($(cat "$CALLS" 2>/dev/null || echo 0) + 1))
echo "$n" > "$CALLS"
echo "$*" >> "$CALLS.log"
if [ "$n" -le "$LOCKED" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
  exit 100
fi
if [ "$THEN" = fail ]; then
  echo "E: Unable to locate package libsdl2-dev" >&2
  exit 100
fi
exit 0
STUB
chmod +x "$work/bin/"*

failures=0
# name, lock-held calls, then, wait limit, expected status, expected apt-get calls
while read -r name locked then wait expected calls; do
  rm -f "$work/calls" "$work/calls.log"
  PATH="$work/bin:$PATH" CALLS="$work/calls" LOCKED=$locked THEN=$then IRONFIELD_APT_WAIT=$wait \
    bash "$bootstrap" > "$work/out" 2>&1
  status=$?
  got=$(cat "$work/calls" 2>/dev/null || echo 0)
  if [ "$status" -ne "$expected" ] || [ "$got" -ne "$calls" ]; then
    echo "FAIL $name: status $status (expected $expected), apt-get ran $got times (expected $calls)"
    cat "$work/out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
done <<'CASES'
free-lock                0 ok   900 0 2
lock-held-then-released  3 ok   900 0 5
lock-never-released      99 ok  10  1 3
other-apt-error          0 fail 900 1 1
CASES
exit "$failures"
