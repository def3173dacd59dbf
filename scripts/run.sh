#!/usr/bin/env bash
# Installs what is needed, builds, prepares the data folder and starts the
# system: the server QXD_ZIDE_Ser in the background and the client QXD_ZIDE.
# Everything the programs write stays below $QXD_RUN_DIR (default ./var):
#   var/server  program folder of the server (ServerIP.ini, data/, QXDFile/)
#   var/client  program folder of the client (ServerIP.ini, print/, report/)
set -euo pipefail
cd "$(dirname "$0")/.."
# QXD_SKIP_BUILD=1 starts what is already built.
[ "${QXD_SKIP_BUILD:-}" = 1 ] || bash scripts/build.sh

run_dir="${QXD_RUN_DIR:-$PWD/var}"
server_home="$run_dir/server"
client_home="$run_dir/client"
mkdir -p "$server_home" "$client_home"

# The server needs no privileges: as root it runs as the user who called sudo
# (or nobody) on two high ports, unless that user cannot reach the build.
port=21100; notify=21101
run_server_as=()
if [ "$(id -u)" -eq 0 ]; then
  server_user="${SUDO_USER:-nobody}"
  [ "$server_user" = root ] && server_user=nobody
  if runuser -u "$server_user" -- test -x build/server/QXD_ZIDE_Ser 2>/dev/null; then
    run_server_as=(runuser -u "$server_user" --)
  else
    echo "warning: $server_user cannot run build/server/QXD_ZIDE_Ser here; the server runs as root" >&2
  fi
fi
[ -f "$server_home/ServerIP.ini" ] || printf '[server]\nport=%s\nnotifyport=%s\n' "$port" "$notify" > "$server_home/ServerIP.ini"
[ -f "$client_home/ServerIP.ini" ] || printf '[server]\nIP=127.0.0.1\nport=%s\nnotifyport=%s\n' "$port" "$notify" > "$client_home/ServerIP.ini"
port=$(sed -n 's/^port=//Ip' "$server_home/ServerIP.ini" | head -1)

if [ ! -f "$server_home/data/qxd_jxc0.db" ]; then
  build/tools/qxd-initdb "$server_home"
fi
[ ${#run_server_as[@]} -eq 0 ] || chown -R "${run_server_as[2]}" "$server_home"
# The client prints with the delivered layouts and shows the help page.
mkdir -p "$client_home/report" "$client_home/help"
cp -rn build/client/app/report/. "$client_home/report/" 2>/dev/null || true
cp -rn resources/help/. "$client_home/help/"

QXD_HOME="$server_home" "${run_server_as[@]}" build/server/QXD_ZIDE_Ser > "$run_dir/server.log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$run_dir/server.log"; exit 1; }
  sleep 0.2
done
echo "server QXD_ZIDE_Ser running on port $port (log: $run_dir/server.log, data: $server_home/data)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: the server keeps running until Ctrl+C; start the client on a desktop with"
  echo "  QXD_HOME=$client_home $PWD/build/client/app/QXD_ZIDE"
  wait "$server_pid"
else
  echo "starting the client QXD_ZIDE: log in as admin, password 530726"
  QXD_HOME="$client_home" build/client/app/QXD_ZIDE
fi
