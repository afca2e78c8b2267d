#!/usr/bin/env bash
# The compiled module is an ordinary shared library: it needs the system's shared C++
# runtime, and neither exports nor defines a symbol of the C or C++ library (a copy of
# one would shadow or split the runtime's own state).
set -euo pipefail
module="$1"
fail() { echo "FAILED: $*" >&2; exit 1; }
[ -f "$module" ] || fail "no module at $module"

needed="$(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
echo "$needed" | grep -qx 'libstdc++.so.6' || fail "the module does not link the shared C++ runtime (needs: $needed)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Names only, without symbol versions.
names() { awk 'NF >= 3 && $2 ~ /^[A-Za-z]$/ {print $3} NF == 2 && $1 ~ /^[A-Za-z]$/ {print $2}' | sed 's/@.*//' | LC_ALL=C sort -u; }

runtime="$work/runtime"
: >"$runtime"
for lib in libc.so.6 libstdc++.so.6 libgcc_s.so.1 libm.so.6; do
    path="$(ldd "$module" | awk -v l="$lib" '$1 == l {print $3}')"
    [ -n "$path" ] || continue
    nm -D --defined-only "$path" | names >>"$runtime"
done
LC_ALL=C sort -u -o "$runtime" "$runtime"
[ -s "$runtime" ] || fail "the runtime libraries' symbols could not be listed"

# What the module exports: nothing of the runtime.
nm -D --defined-only "$module" | names >"$work/exported"
clash="$(LC_ALL=C comm -12 "$work/exported" "$runtime")"
[ -z "$clash" ] || fail "the module exports symbols of the C or C++ library: $(echo "$clash" | head -20 | tr '\n' ' ')"

# What the module holds at all (its own symbol table, where it has one): no data object
# of the runtime -- a copy of one (such as the C library's __libc_single_threaded) splits
# the runtime's state. Local copies of inline template code are ordinary.
if nm --defined-only "$module" >"$work/all" 2>/dev/null; then
    awk '$2 ~ /^[BbDd]$/ {print $3}' "$work/all" | sed 's/@.*//' | LC_ALL=C sort -u >"$work/data"
    clash="$(LC_ALL=C comm -12 "$work/data" "$runtime")"
    [ -z "$clash" ] || fail "the module defines data of the C or C++ library: $(echo "$clash" | head -20 | tr '\n' ' ')"
fi
echo "ok: $(wc -l <"$work/exported") exported symbols, none of the runtime"
