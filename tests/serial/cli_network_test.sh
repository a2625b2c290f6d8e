#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs qelmor-cli text / hex / modbus against port servers on the loopback
# address: socat in front of a line served by qelmor-sim, and socat as a
# server that floods or hangs up mid-exchange. Each ends with its reason and
# exit 5, in bounded memory.
set -u
cli="$1"
sim="$2"
. "$(dirname "$0")/../cli_test_lib.sh"
cli_run=("$cli")

# Starts `socat ADDRESS TCP-LISTEN:port` with OPTIONS before the addresses and
# sets $url to SCHEME://127.0.0.1:port and $server_pid.
serve() {
  local scheme="$1" address="$2"
  shift 2
  local port
  port=$(free_port)
  socat "$@" "$address" "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" 2>/dev/null &
  server_pid=$!
  background_pids+=("$server_pid")
  wait_listening "$port" || echo "socat did not listen on $port"
  url="$scheme://127.0.0.1:$port"
}

# Sets $args to what COMMAND (text, hex or modbus) is given after its options.
command_args() {
  case $1 in
    text) args=('$01M') ;;
    hex) args=("$read_one") ;;
    modbus) args=() ;;
  esac
}

start_sim "$sim" --char 01 --modbus 1
nl=$'\n'
read_one="01 03 00 00 00 01 84 0a"

serve tcp "OPEN:$line,rawer"
expect_like through-socat 0 "!017017\\\\x0d${nl}" "" -- text --port "$url" '$01M'
# One socat on the line at a time: it would take the reply otherwise.
wait "$server_pid"
serve tcp "OPEN:$line,rawer"
expect_like spaces-around-the-port 0 "!017017\\\\x0d${nl}" "" -- text --port " $url " '$01M'

flood="The port server sent more than any reply can be"
# The program's own peak without an exchange: a sanitizer build starts at
# tens of megabytes, a plain one at a few.
base=0
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f %M -o "$tmp/rss" "$cli" --version >/dev/null 2>&1
  base=$(tail -1 "$tmp/rss")
fi
for scheme in tcp rfc2217; do
  for command in text hex modbus; do
    command_args "$command"
    serve "$scheme" OPEN:/dev/zero -u
    # The open already fails on an RFC 2217 flood: the option's answer drowns.
    want=5
    [ "$scheme" = rfc2217 ] && want=6
    if [ -x /usr/bin/time ]; then
      /usr/bin/time -f %M -o "$tmp/rss" timeout 60 "$cli" "$command" --port "$url" "${args[@]}" \
        >"$tmp/out" 2>"$tmp/err"
      code=$?
      # Peak resident memory in kB: a few megabytes over the program's own,
      # where an unbounded queue grows to gigabytes.
      rss=$(tail -1 "$tmp/rss")
      ok=1
      [ "$code" = "$want" ] && grep -q "$flood" "$tmp/err" && [ "$rss" -lt $((base + 61440)) ] &&
        ok=0
      pass_or_fail "flood-$scheme-$command" "$ok" \
        "exit $code (want $want), peak $rss kB (alone $base kB), stderr [$(cat "$tmp/err")]"
      echo "     peak resident memory: $rss kB (alone $base kB)"
    else
      expect_like "flood-$scheme-$command" "$want" "" "$flood" -- "$command" --port "$url" \
        "${args[@]}"
    fi
  done
done

lost="The connection to the port server was lost"
for command in text hex modbus; do
  command_args "$command"
  # Takes the command's first byte and hangs up.
  serve tcp "SYSTEM:head -c 1 >/dev/null"
  expect_like "hangs-up-$command" 5 "" "$lost" -- "$command" --port "$url" "${args[@]}"
  serve tcp "SYSTEM:head -c 1 >/dev/null"
  expect_like "hangs-up-$command-fast" 5 "" "$lost" -- "$command" --fast --port "$url" \
    "${args[@]}"
done

# The port text is named once, the reason after it.
port=$(free_port)
expect refused 6 "" "" -- text --port "tcp://127.0.0.1:$port" '$01M'
check refused-named-once \
  '[ "$(cat "$tmp/err")" = "qelmor-cli: cannot open tcp://127.0.0.1:$port: 连接被拒绝/Connection refused" ]'
long_host=$(printf 'h%.0s' $(seq 300))
expect_like host-too-long 6 "" "The host name is too long" -- text --port "tcp://$long_host:1" '$01M'
check host-named-once '[ "$(grep -o "$long_host" "$tmp/err" | wc -l)" = 1 ]'

finish
