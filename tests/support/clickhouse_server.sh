#!/usr/bin/env bash
# clickhouse_server.sh <folder> <command> [arguments...]
#
# Starts a ClickHouse server of its own for one test: on 127.0.0.1 only, with
# its configuration, data and logs in <folder> (emptied first) and free ports
# for every listener it opens (HTTP, native, interserver). Once the server
# answers SELECT 1 it runs the command with CLICKHOUSE_PORT set to the HTTP
# port and CLICKHOUSE_FOLDER to the folder, then stops
# the server whatever the command did, and exits with the command's status.
# CLICKHOUSE_HTTPS_PORT is its HTTPS port, whose certificate is its own
# (no client that checks certificates takes it); CLICKHOUSE_CLOSED_PORT is a
# port nothing listens on.
# The configuration has two users: "default" without a password, and
# "zelvo" whose password is in CLICKHOUSE_TEST_PASSWORD (set here).
# A machine without the server fails the test: it is never skipped.
set -euo pipefail

folder=$1
shift
server=$(command -v clickhouse-server || true)
if [ -z "$server" ]; then
  if command -v clickhouse >/dev/null; then
    server="$(command -v clickhouse) server"
  else
    echo "clickhouse-server is not installed (tools/install-deps.sh installs it)" >&2
    exit 1
  fi
fi

# A port nobody listens on now; the server is told to use it at once.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

rm -rf "$folder"
mkdir -p "$folder/data" "$folder/tmp" "$folder/user_files" "$folder/log"
folder=$(cd "$folder" && pwd)
http_port=$(free_port)
tcp_port=$(free_port)
interserver_port=$(free_port)
https_port=$(free_port)
# A certificate nobody vouches for: a client that checks certificates refuses it.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
  -keyout "$folder/server.key" -out "$folder/server.crt" 2>/dev/null
export CLICKHOUSE_TEST_PASSWORD=zelvo-test-$RANDOM$RANDOM
password_sha256=$(printf '%s' "$CLICKHOUSE_TEST_PASSWORD" | sha256sum | cut -d' ' -f1)

cat >"$folder/config.xml" <<CONFIG
<?xml version="1.0"?>
<yandex>
  <logger>
    <level>warning</level>
    <log>$folder/log/server.log</log>
    <errorlog>$folder/log/server.err.log</errorlog>
    <console>0</console>
  </logger>
  <listen_host>127.0.0.1</listen_host>
  <http_port>$http_port</http_port>
  <tcp_port>$tcp_port</tcp_port>
  <https_port>$https_port</https_port>
  <openSSL>
    <server>
      <certificateFile>$folder/server.crt</certificateFile>
      <privateKeyFile>$folder/server.key</privateKeyFile>
      <verificationMode>none</verificationMode>
      <disableProtocols>sslv2,sslv3</disableProtocols>
    </server>
  </openSSL>
  <interserver_http_port>$interserver_port</interserver_http_port>
  <interserver_http_host>127.0.0.1</interserver_http_host>
  <path>$folder/data/</path>
  <tmp_path>$folder/tmp/</tmp_path>
  <user_files_path>$folder/user_files/</user_files_path>
  <format_schema_path>$folder/format_schemas/</format_schema_path>
  <users_config>$folder/users.xml</users_config>
  <default_profile>default</default_profile>
  <default_database>default</default_database>
  <mark_cache_size>268435456</mark_cache_size>
  <uncompressed_cache_size>268435456</uncompressed_cache_size>
  <max_concurrent_queries>50</max_concurrent_queries>
  <keep_alive_timeout>3</keep_alive_timeout>
  <timezone>UTC</timezone>
  <mlock_executable>false</mlock_executable>
</yandex>
CONFIG

cat >"$folder/users.xml" <<USERS
<?xml version="1.0"?>
<yandex>
  <profiles>
    <default>
      <max_memory_usage>4000000000</max_memory_usage>
    </default>
  </profiles>
  <users>
    <default>
      <password></password>
      <networks><ip>127.0.0.1</ip></networks>
      <profile>default</profile>
      <quota>default</quota>
    </default>
    <zelvo>
      <password_sha256_hex>$password_sha256</password_sha256_hex>
      <networks><ip>127.0.0.1</ip></networks>
      <profile>default</profile>
      <quota>default</quota>
    </zelvo>
  </users>
  <quotas>
    <default>
      <interval>
        <duration>3600</duration>
        <queries>0</queries>
        <errors>0</errors>
        <result_rows>0</result_rows>
        <read_rows>0</read_rows>
        <execution_time>0</execution_time>
      </interval>
    </default>
  </quotas>
</yandex>
USERS

# The server's answer to a query, empty when it gives none.
answer() {
  python3 - "http://127.0.0.1:$http_port/?query=$1" <<'PROBE' 2>/dev/null || true
import sys, urllib.request
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
print(opener.open(sys.argv[1], timeout=2).read().decode().strip())
PROBE
}

started=$(date +%s%N)
$server --config-file="$folder/config.xml" >"$folder/log/console.log" 2>&1 &
server_pid=$!
stop_server() {
  kill "$server_pid" 2>/dev/null || return 0
  for _ in $(seq 100); do
    kill -0 "$server_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$server_pid" 2>/dev/null || true
}
trap stop_server EXIT

answered=
for _ in $(seq 600); do
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "clickhouse-server ended at its start:" >&2
    tail -n 20 "$folder/log/console.log" "$folder/log/server.err.log" >&2 || true
    exit 1
  fi
  if [ "$(answer "SELECT%201")" = 1 ]; then
    answered=1
    break
  fi
  sleep 0.1
done
if [ -z "$answered" ]; then
  echo "clickhouse-server did not answer SELECT 1 within 60 s" >&2
  exit 1
fi
echo "clickhouse-server answered on port $http_port after $(( ($(date +%s%N) - started) / 1000000 )) ms"

# A port nothing listens on, as a server that is down.
closed_port=$(free_port)
export CLICKHOUSE_PORT=$http_port CLICKHOUSE_HTTPS_PORT=$https_port CLICKHOUSE_CLOSED_PORT=$closed_port
export CLICKHOUSE_FOLDER=$folder
status=0
"$@" || status=$?
exit $status
