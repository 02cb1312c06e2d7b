#!/usr/bin/env bash
# Runs the engine service program under the framework host against a loopback
# recognition service started here, and checks what the framework got back.
#   demo_check.sh SERVER_PROGRAM HOST_PROGRAM ENGINE_PROGRAM SAMPLE_PCM
set -euo pipefail
server=$1 host=$2 engine=$3 sample=$4
work=$(mktemp -d)
server_pid=""
cleanup() {
  if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$work"

"$server" --make-cert --partials --first-call-only --transcript "check one two" --idle-timeout 30 \
  > "$work/server.out" 2> "$work/server.err" &
server_pid=$!
for _ in $(seq 1 100); do
  grep -q '^certificate ' "$work/server.out" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
address=$(sed -n 's/^listening on //p' "$work/server.out")
certificate=$(sed -n 's/^certificate //p' "$work/server.out")
[[ -n "$address" && -n "$certificate" ]] || { cat "$work/server.err" >&2; exit 1; }

NEROVA_STT_SERVER="${address%:*}" NEROVA_STT_PORT="${address##*:}" NEROVA_STT_CERT="$certificate" \
  "$host" --engine "$engine" --audio "$sample" --silence-detection --fast | tee "$work/demo.out"

# With silence detection on, the host stops once the engine reported the end of speech.
grep -q 'speech start' "$work/demo.out"
grep -q 'partial: "check"' "$work/demo.out"
grep -q 'speech end' "$work/demo.out"
# The utterance ended at the end point; the call after it heard only silence,
# and its empty final is joined to the first one's (with a blank between).
grep -q 'final:   "check one two \?"' "$work/demo.out"
grep -q 'word 1 (first): "check" from 0 to 50' "$work/demo.out"
grep -q 'word 3 (last): "two" from 100 to 150' "$work/demo.out"
echo "demo check passed"
