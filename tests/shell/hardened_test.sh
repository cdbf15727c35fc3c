#!/bin/sh
# The release program as built: relocations read-only from start-up (full
# RELRO), stack canaries, and checked forms of the C library's string and
# memory calls.
set -eu
program="$1"
fail() { echo "$program: $1" >&2; exit 1; }

readelf -lW "$program" | grep -q 'GNU_RELRO' || fail "no RELRO segment"
readelf -dW "$program" | grep -Eq '\(BIND_NOW\)|\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' || fail "symbols not bound at start-up"
symbols=$(readelf --dyn-syms -W "$program")
echo "$symbols" | grep -q '__stack_chk_fail' || fail "no stack protector"
echo "$symbols" | grep -Eq '__[a-z_0-9]+_chk(@|$| )' || fail "no checked (fortified) library calls"
echo "hardened: $program"
