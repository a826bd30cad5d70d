#!/bin/sh
# Runs a test suite in a network of its own: the suite binds UDP ports 1 to 10,
# which needs root or a user namespace, and must meet nothing else on the
# machine. As root without namespaces, the suite runs directly (CTest keeps
# such suites from running at the same time).
if unshare -rn sh -c 'ip link set lo up' 2>/dev/null; then
    exec unshare -rn sh -c 'ip link set lo up && exec "$0" "$@"' "$@"
fi
if [ "$(id -u)" -eq 0 ]; then
    exec "$@"
fi
echo "$0: cannot make a network namespace (unshare -rn) and not root: cannot bind UDP ports 1 to 10" >&2
exit 1
