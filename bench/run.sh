#!/usr/bin/env bash
# Benchmarks the game against a bare Qt window of the same size:
#   - time from launch until the main window is shown (median of RUNS runs),
#   - peak memory (maximum resident set size),
#   - CPU time of a real-clock Pause(2) as a share of its wall time,
#   - the link between two programs over loopback: from a pick to the watching
#     program painting it (median and 99th percentile of 200 picks), and the
#     CPU share of a slave waiting 30 s for its master.
# Builds what it needs (Release) in build-bench/ and runs everything under a
# private Xvfb display. Installs nothing; says what is missing.
#
# Usage: bench/run.sh [RUNS]      (default 5)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build="$root/build-bench"
runs=${1:-5}
linger_ms=1000

# --- what is needed --------------------------------------------------------
missing=()
need_command() { command -v "$1" >/dev/null 2>&1 || missing+=("$1 (Debian package $2)"); }
need_command cmake cmake
need_command ninja ninja-build
need_command pkg-config pkg-config
need_command Xvfb xvfb
[[ -x /usr/bin/time ]] || missing+=("/usr/bin/time (Debian package time)")
if command -v pkg-config >/dev/null 2>&1 && ! pkg-config --exists xcb; then
  missing+=("XCB headers for the window watcher (Debian package libxcb1-dev)")
fi
if ((${#missing[@]})); then
  echo "bench/run.sh: missing:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi
have_pulseaudio=0
command -v pulseaudio >/dev/null 2>&1 && have_pulseaudio=1

# --- build -----------------------------------------------------------------
echo "Building (Release) in $build ..."
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQZ_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target QuorrinZibbo bench_bare_window bench_pause bench_launch bench_startup_steps bench_link \
  -j "$(nproc)" >/dev/null
game="$build/app/QuorrinZibbo"
bare="$build/bench/bench_bare_window"
launch="$build/bench/bench_launch"
steps="$build/bench/bench_startup_steps"

# --- a private display and, when possible, a private sound server -----------
work=$(mktemp -d)
xvfb_pid=""
pulse_pid=""
cleanup() {
  local pid
  for pid in "$pulse_pid" "$xvfb_pid"; do
    if [[ -n "$pid" ]]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
if ! read -r -t 10 display_number <"$work/display"; then
  echo "bench/run.sh: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display_number" QT_QPA_PLATFORM=xcb
# No sound client may start a server of its own or reach the desktop's.
printf 'autospawn = no\n' >"$work/client.conf"
export PULSE_CLIENTCONFIG="$work/client.conf" XDG_RUNTIME_DIR="$work"
no_server="unix:$work/no-sound-server"
export PULSE_SERVER="$no_server"

sound_server=""
if ((have_pulseaudio)); then
  mkdir -p "$work/pulse/runtime" "$work/pulse/state"
  cat >"$work/pulse/server.pa" <<EOF
load-module module-null-sink sink_name=bench_null
set-default-sink bench_null
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/runtime/native
EOF
  HOME="$work/pulse" LC_ALL=C PULSE_RUNTIME_PATH="$work/pulse/runtime" PULSE_STATE_PATH="$work/pulse/state" \
    pulseaudio -n -F "$work/pulse/server.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --disable-shm=yes --realtime=no --high-priority=no --log-target=stderr --log-level=info \
    2>"$work/pulse/log" &
  pulse_pid=$!
  for ((i = 0; i < 100; i++)); do
    grep -q "Daemon startup complete" "$work/pulse/log" && break
    kill -0 "$pulse_pid" 2>/dev/null || break
    sleep 0.1
  done
  if grep -q "Daemon startup complete" "$work/pulse/log"; then
    sound_server="unix:$work/pulse/runtime/native"
  else
    echo "(the private sound server did not start; skipping the runs with sound)" >&2
    kill "$pulse_pid" 2>/dev/null || true
    pulse_pid=""
  fi
fi

# --- measuring ---------------------------------------------------------------
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# window TITLE PROGRAM... -> "start_ms rss_kb" (medians); one warm-up run first
window() {
  local title=$1
  shift
  local shown=() rss=() i out
  for ((i = 0; i <= runs; i++)); do
    if ! out=$("$launch" "$title" "$linger_ms" -- /usr/bin/time -v -o "$work/time.txt" "$@" 2>>"$work/programs.log"); then
      echo "bench/run.sh: no window titled \"$title\" from $*:" >&2
      tail -n 20 "$work/programs.log" >&2
      exit 1
    fi
    ((i == 0)) && continue
    shown+=("$(sed -n 's/^shown_ms=\([0-9.]*\).*/\1/p' <<<"$out")")
    rss+=("$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")")
  done
  echo "$(printf '%s\n' "${shown[@]}" | median) $(printf '%s\n' "${rss[@]}" | median)"
}

# until_exit PROGRAM... -> median ms from launch to exit; one warm-up run first
until_exit() {
  local times=() i out
  for ((i = 0; i <= runs; i++)); do
    out=$("$launch" --until-exit -- "$@" 2>>"$work/programs.log")
    ((i == 0)) && continue
    times+=("$(sed -n 's/^exit_ms=\([0-9.]*\).*/\1/p' <<<"$out")")
  done
  printf '%s\n' "${times[@]}" | median
}

# steps_report LABEL PULSE_SERVER: per-step medians of bench_startup_steps
steps_report() {
  local label=$1 server=$2 i name total=0 ms
  : >"$work/steps.txt"
  for ((i = 0; i < runs; i++)); do
    PULSE_SERVER="$server" "$steps" 2>/dev/null | awk -F '  +' '{ sub(/ ms$/, "", $2); print $1 "\t" $2 }' >>"$work/steps.txt"
  done
  echo "    with $label:"
  while IFS= read -r name; do
    ms=$(awk -F '\t' -v n="$name" '$1 == n { print $2 }' "$work/steps.txt" | median)
    total=$(awk -v a="$total" -v b="$ms" 'BEGIN { print a + b }')
    printf '      %-44s %7.1f ms\n' "$name" "$ms"
  done < <(cut -f1 "$work/steps.txt" | awk '!seen[$0]++')
  printf '      %-44s %7.1f ms\n' "total" "$total"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t) ? "met" : "MISSED" }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }

echo "Measuring ($runs runs each, after one warm-up run) ..."
read -r bare_ms bare_kb <<<"$(window "BARE WINDOW" "$bare")"
read -r text_ms text_kb <<<"$(window "BARE WINDOW WITH TEXT" "$bare" --with-text)"
read -r game_ms game_kb <<<"$(window "QUORRIN" "$game")"
if [[ -n "$sound_server" ]]; then
  read -r sgame_ms sgame_kb <<<"$(PULSE_SERVER="$sound_server" window "QUORRIN" "$game")"
fi
bare_load=$(until_exit "$bare" --at-main)
game_load=$(until_exit "$steps" --at-main)
pause_out=$(QT_QPA_PLATFORM=offscreen "$build/bench/bench_pause" 2 4 2>/dev/null)
pause_share=$(sed -n 's/^worst_share=\([0-9.]*\)%.*/\1/p' <<<"$pause_out")
echo "Measuring the link (about 90 s) ..."
link_out=$("$build/bench/bench_link" latency 200 2>>"$work/programs.log" | tail -n 1)
slave_out=$("$build/bench/bench_link" waiting-slave 30 2>>"$work/programs.log" | tail -n 1)
pick_median=$(sed -n 's/.*median_ms=\([0-9.]*\).*/\1/p' <<<"$link_out")
pick_p99=$(sed -n 's/.*p99_ms=\([0-9.]*\).*/\1/p' <<<"$link_out")
slave_share=$(sed -n 's/.*share=\([0-9.]*\)%.*/\1/p' <<<"$slave_out")

# --- report ------------------------------------------------------------------
echo
echo "Quorrin' Zibbo benchmark (Release build, Xvfb, median of $runs runs)"
printf '%-38s %12s %12s %8s %9s %s\n' "" "game" "bare window" "ratio" "target" ""
row() { # name game bare shown_game shown_bare target
  local r
  r=$(ratio "$2" "$3")
  printf '%-38s %12s %12s %7sx %8sx %s\n' "$1" "$4" "$5" "$r" "$6" "$(verdict "$r" "$6")"
}
row "start-up to window shown (no sound)" "$game_ms" "$bare_ms" "$game_ms ms" "$bare_ms ms" 1.5
row "peak memory (no sound server)" "$game_kb" "$bare_kb" "$(mb "$game_kb")" "$(mb "$bare_kb")" 1.6
if [[ -n "${sgame_ms:-}" ]]; then
  row "start-up to window shown (sound)" "$sgame_ms" "$bare_ms" "$sgame_ms ms" "$bare_ms ms" 1.5
  row "peak memory (sound server)" "$sgame_kb" "$bare_kb" "$(mb "$sgame_kb")" "$(mb "$bare_kb")" 1.6
fi
printf '%-38s %12s %12s %7sx\n' "reference: bare window with a text line" "$text_ms ms" "$bare_ms ms" "$(ratio "$text_ms" "$bare_ms")"
printf '%-38s %12s %12s %7sx\n' "" "$(mb "$text_kb")" "$(mb "$bare_kb")" "$(ratio "$text_kb" "$bare_kb")"
printf '%-38s %12s %12s %8s %8s%% %s\n' "Pause(2) CPU time / wall time" "$pause_share %" "" "" 2 \
  "$(verdict "$pause_share" 2)"
printf '%-38s %12s %12s %8s %8s   %s\n' "pick to watcher's paint, median" "$pick_median ms" "" "" "2 ms" \
  "$(verdict "$pick_median" 2)"
printf '%-38s %12s %12s %8s %8s   %s\n' "pick to watcher's paint, 99th pct" "$pick_p99 ms" "" "" "10 ms" \
  "$(verdict "$pick_p99" 10)"
printf '%-38s %12s %12s %8s %8s%% %s\n' "waiting slave, CPU / wall (30 s)" "$slave_share %" "" "" 1 \
  "$(verdict "$slave_share" 1)"
echo
echo "Where the time goes:"
printf '  %-36s %8s ms (game libraries) %8s ms (bare)\n' "launch to main(), loading only" "$game_load" "$bare_load"
echo "  the game's start, step by step (median of $runs runs each; the total is the sum of the medians):"
steps_report "no sound server" "$no_server"
[[ -n "$sound_server" ]] && steps_report "sound server" "$sound_server"
echo
echo "Link details:"
printf '  %s\n' "$link_out" "$slave_out"
echo
echo "Pause details:"
sed 's/^/  /' <<<"$pause_out"
