#!/usr/bin/env bash
# Installs what is missing, builds the tool and the simulator (not the tests), and starts the
# tool beside a simulated installation. Without a display the tool runs on a virtual
# framebuffer, and the tools to look at it and press its keys are installed too.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ -z "${DISPLAY:-}" ]]; then
  "$root/scripts/install-deps.sh" --dev
else
  "$root/scripts/install-deps.sh"
fi
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" --target busaddr bussim

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

if [[ -x "$root/build/sim/bussim" ]]; then
  # The tool's default converter port 1001 needs privileges to bind; without them the
  # simulator takes 10001 and the technician types that instead.
  sim_port=1001
  if [[ $(id -u) -ne 0 ]]; then sim_port=10001; fi
  sim_out=$(mktemp)
  "$root/build/sim/bussim" --listen "127.0.0.1:$sim_port" --journal "$root/build/bussim-journal.txt" >"$sim_out" &
  pids+=($!)
  for _ in $(seq 50); do [[ -s "$sim_out" ]] && break; sleep 0.1; done
  echo "Simulated installation: $(head -n 1 "$sim_out")"
  echo "The window comes up with \"TCP\" selected, IP 127.0.0.1 and Port $sim_port: press F1."
  echo "Bus journal: $root/build/bussim-journal.txt"
fi

if [[ -z "${DISPLAY:-}" ]]; then
  fbfd=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fbfd" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 50); do [[ -s "$fbfd" ]] && break; sleep 0.1; done
  export DISPLAY=":$(head -n 1 "$fbfd")"
  echo "No display: busaddr runs on the virtual framebuffer $DISPLAY. From another terminal,"
  echo "  look at it:     DISPLAY=$DISPLAY import -window root shot.png"
  echo "  press its keys: DISPLAY=$DISPLAY xdotool key F1"
fi

args=()
if [[ -n "${sim_port:-}" ]]; then args=(--converter "127.0.0.1:$sim_port"); fi
if [[ -z "${fbfd:-}" ]]; then
  "$root/build/app/busaddr" "${args[@]}"
  exit
fi
# No window manager runs on the virtual framebuffer to give the window the keyboard: give it once,
# so that keys sent there reach the tool.
"$root/build/app/busaddr" "${args[@]}" &
app=$!
pids+=("$app")
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -n 1) || true
  if [[ -n "$window" ]]; then
    xdotool windowfocus "$window"
    break
  fi
  sleep 0.1
done
wait "$app"
