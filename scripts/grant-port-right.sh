#!/usr/bin/env bash
# A linked game opens UDP ports 1 to 10; below 1024 Linux lets only programs
# with the right to bind them do so. Grants the game that right, once per build.
set -uo pipefail
program=$1
command -v getcap >/dev/null 2>&1 && command -v setcap >/dev/null 2>&1 || {
    echo "Ports 1 to 10 for linked games: setcap is missing (package libcap2-bin); linked games will need root." >&2
    exit 0
}
if getcap "$program" 2>/dev/null | grep -q cap_net_bind_service; then
    exit 0
fi
sudo=""
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "Ports 1 to 10 for linked games: not granted (neither root nor sudo); run as root: setcap cap_net_bind_service=+ep $program" >&2
        exit 0
    fi
    sudo="sudo"
fi
echo "Granting the game the right to open UDP ports 1 to 10 (setcap cap_net_bind_service=+ep)."
if ! $sudo setcap cap_net_bind_service=+ep "$program"; then
    echo "Ports 1 to 10 for linked games: not granted; linked games will need root, or run: sudo setcap cap_net_bind_service=+ep $program" >&2
fi
exit 0
