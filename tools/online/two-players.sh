#!/bin/sh
# Two players online, end to end: ironfield-server on loopback over a fresh database, two game
# processes driven by recordings, every stored value and army document checked along the way,
# then the same against the embedded services. IRONFIELD_BUILD names the build folder
# (default build/release); the exit status is non-zero at the first check that fails.
exec python3 "$(dirname "$0")/two_players.py" "$@"
