#!/usr/bin/env bash
# The Debian packages of a build folder: scripts/package.sh packs them (no
# second build), dpkg-deb unpacks them into a temporary root as apt would, and
#   - every file the packages name is there, and no file is in two packages;
#   - the programs, plug-ins, templates, help, schema, service unit, desktop
#     entries, icons and man pages are where the system looks for them;
#   - every ELF file finds its libraries, the desktop entries validate;
#   - every program answers --help and --version, and exits 2 on a wrong
#     command line and 1 when its work fails; its man page names its options;
#   - the unpacked server, on a stand-in for /var/lib/qxd made as the package's
#     postinst makes it, serves the unpacked qxd-sql's login;
#   - the unpacked client copies the templates into its XDG data folder and
#     reaches the server named in its XDG config folder; mfghost makes its
#     database in its own XDG data folder.
# Usage: tst_packaging.sh BUILD_DIR
set -uo pipefail
build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# ---- pack and unpack ----
if ! bash "$source_dir/scripts/package.sh" --no-build "$build_dir" "$work/debs" >/dev/null; then
  echo "FAIL: scripts/package.sh"; exit 1
fi
root=$work/root
mkdir -p "$root"
for name in qxd-server qxd-client qxd-mfg; do
  debs=("$work/debs/${name}"_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { fail "no single package $name in $(ls "$work/debs")"; continue; }
  deb=${debs[0]}
  dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x $deb"
  # Files and links the package names (directories are shared by design).
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' > "$work/$name.files"
  while read -r f; do
    [ -e "$root/$f" ] || [ -L "$root/$f" ] || fail "$name names $f, which is not there"
  done < "$work/$name.files"
  depends=$(dpkg-deb -f "$deb" Depends)
  case "$depends" in *libqt6core6*) ;; *) fail "$name Depends lacks the Qt libraries: $depends" ;; esac
  mkdir -p "$work/control/$name"
  dpkg-deb -e "$deb" "$work/control/$name"
  for script in "$work/control/$name"/{preinst,postinst,prerm,postrm}; do
    [ -f "$script" ] && ! sh -n "$script" && fail "$name: $(basename "$script") is not valid sh"
  done
done
duplicates=$(sort "$work"/qxd-*.files | uniq -d)
[ -z "$duplicates" ] || fail "files in two packages (apt refuses them together): $duplicates"
grep -q "adduser --system" "$work/control/qxd-server/postinst" 2>/dev/null || fail "qxd-server makes no system user"
case "$(dpkg-deb -f "$work"/debs/qxd-server_*.deb Depends)" in *adduser*) ;; *) fail "qxd-server does not depend on adduser" ;; esac

# ---- the files the system looks for ----
plugin_dir=$(cd "$root/usr" && ls -d lib/qxd lib/*/qxd 2>/dev/null | head -1)
expected=(
  usr/bin/QXD_ZIDE_Ser usr/bin/qxd-initdb usr/bin/qxd-sql usr/bin/qxd-backup usr/bin/qxd-restore usr/bin/qxd-migrate
  usr/lib/systemd/system/qxd-zide-ser.service usr/share/applications/qxd-server.desktop
  usr/share/icons/hicolor/scalable/apps/qxd-server.svg
  usr/bin/QXD_ZIDE "usr/$plugin_dir/libsvcset.so" usr/share/qxd/help/index.html
  usr/share/applications/qxd-client.desktop usr/share/icons/hicolor/scalable/apps/qxd-client.svg
  usr/bin/mfghost "usr/$plugin_dir/libmfgset.so"
  usr/share/applications/qxd-mfg.desktop usr/share/icons/hicolor/scalable/apps/qxd-mfg.svg
)
for f in "$source_dir"/resources/report/*; do expected+=("usr/share/qxd/report/$(basename "$f")"); done
for f in "$source_dir"/schema/*.sql; do expected+=("usr/share/qxd/schema/$(basename "$f")"); done
programs=(QXD_ZIDE_Ser qxd-initdb qxd-sql qxd-backup qxd-restore qxd-migrate QXD_ZIDE mfghost)
for p in "${programs[@]}"; do expected+=("usr/share/man/man1/$p.1"); done
for f in "${expected[@]}"; do [ -s "$root/$f" ] || fail "missing $f"; done
for p in "${programs[@]}"; do [ -x "$root/usr/bin/$p" ] || fail "usr/bin/$p is not executable"; done

unit=$root/usr/lib/systemd/system/qxd-zide-ser.service
grep -qx "ExecStart=/usr/bin/QXD_ZIDE_Ser" "$unit" || fail "the service does not start /usr/bin/QXD_ZIDE_Ser"
grep -qx "User=qxd" "$unit" || fail "the service does not run as qxd"
grep -qx "StateDirectory=qxd" "$unit" || fail "the service has no /var/lib/qxd"

while read -r elf; do
  missing=$(ldd "$elf" 2>&1 | grep "not found")
  [ -z "$missing" ] || fail "$elf: $missing"
done < <(find "$root/usr/bin" "$root/usr/$plugin_dir" -type f)

for entry in "$root"/usr/share/applications/*.desktop; do
  if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate $(basename "$entry"): $out"
  fi
  grep -q '^Name=' "$entry" && grep -q '^Name\[zh_CN\]=' "$entry" || fail "$(basename "$entry") lacks an English or Chinese name"
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$root/usr/bin/$exec" ] || fail "$(basename "$entry") starts $exec, which is not installed"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$(basename "$entry") shows icon $icon, which is not installed"
done
grep -q '^Categories=Office;' "$root/usr/share/applications/qxd-client.desktop" || fail "the client is not under Office"

# ---- command-line manners ----
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QXD_HOME STATE_DIRECTORY
for p in "${programs[@]}"; do
  help=$(timeout 20 "$root/usr/bin/$p" --help 2>/dev/null); code=$?
  [ $code -eq 0 ] && [[ "$help" == usage:* ]] || fail "$p --help: exit $code, '$help'"
  version=$(timeout 20 "$root/usr/bin/$p" --version 2>/dev/null); code=$?
  [ $code -eq 0 ] && [[ "$version" =~ ^$p\ [0-9]+\.[0-9]+ ]] || fail "$p --version: exit $code, '$version'"
  timeout 20 "$root/usr/bin/$p" --no-such-option >/dev/null 2>&1; code=$?
  [ $code -eq 2 ] || fail "$p --no-such-option: exit $code, not 2"
  for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    grep -qF -- "${option//-/\\-}" "$root/usr/share/man/man1/$p.1" || fail "man page of $p lacks $option"
  done
done
# Work that fails exits 1: a table of program and arguments.
touch "$work/a-file"
failing=(
  "qxd-initdb $work/a-file"
  "qxd-backup $work/no-such-folder $work/out.zip"
  "qxd-backup --verify $work/a-file"
  "qxd-restore $work/no-such.zip $work/restored"
  "qxd-sql --data $work/no-such-folder --open select"
  "qxd-migrate $work/no-such-folder $work/migrated"
)
for line in "${failing[@]}"; do
  read -r -a cmd <<<"$line"
  timeout 20 "$root/usr/bin/${cmd[0]}" "${cmd[@]:1}" >/dev/null 2>&1; code=$?
  [ $code -eq 1 ] || fail "$line: exit $code, not 1"
done

# ---- the installed server serves the installed client's login ----
free_port() {
  local p
  for _ in $(seq 50); do
    p=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}
state=$work/var/lib/qxd  # the stand-in for /var/lib/qxd that systemd names in STATE_DIRECTORY
mkdir -p "$state"
"$root/usr/bin/qxd-initdb" "$state" >/dev/null || fail "qxd-initdb on the stand-in"
port=$(free_port); notify=$(free_port)
printf '[server]\nport=%s\nnotifyport=%s\n' "$port" "$notify" > "$state/ServerIP.ini"
STATE_DIRECTORY=$state "$root/usr/bin/QXD_ZIDE_Ser" > "$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  grep -q "服务器在端口" "$work/server.log" && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.2
done
grep -q "程序文件夹 $state/" "$work/server.log" || fail "the installed server does not use its state folder: $(cat "$work/server.log")"

# The client's connection path: log in to account set 1 as admin. Adapt here
# when the login's options change.
login_query() {
  timeout 30 "$root/usr/bin/qxd-sql" --host 127.0.0.1 --port "$port" --zt 1 --user admin --password 530726 "$@"
}
rows=$(login_query --open "select YHMC from YH where YHMC = 'admin'" 2>&1) || fail "login through qxd-sql: $rows"
[ "$(sed -n 2p <<<"$rows")" = admin ] || fail "login query gave '$rows'"
wrong=$(timeout 30 "$root/usr/bin/qxd-sql" --host 127.0.0.1 --port "$port" --zt 1 --user admin --password wrong \
  --open "select 1" 2>&1) && fail "a wrong password logged in: $wrong"

# ---- the installed client and mfghost on the user's XDG folders ----
# Starts PROGRAM, waits until CHECK (a shell test) holds, then ends it.
first_start() {
  local program=$1 check=$2 pid
  "$root/usr/bin/$program" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 150); do
    eval "$check" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  eval "$check" || fail "$program on its first start: $check does not hold"
}
mkdir -p "$XDG_CONFIG_HOME/qxd"
printf '[server]\nIP=127.0.0.1\nport=%s\nnotifyport=%s\n' "$port" "$notify" > "$XDG_CONFIG_HOME/qxd/ServerIP.ini"
connections=$(grep -c "连接：" "$work/server.log")
# The client copies the delivered templates into its data folder and reaches
# the server its config folder names.
first_start QXD_ZIDE '[ "$(ls "$XDG_DATA_HOME/qxd/report" 2>/dev/null)" = "$(ls "$root/usr/share/qxd/report")" ] &&
  [ "$(grep -c "连接：" "$work/server.log")" -gt "$connections" ]'
first_start mfghost '[ -s "$XDG_DATA_HOME/qxd-mfg/data/mfg.db" ]'

if [ $failures -gt 0 ]; then
  echo "$failures failures"; exit 1
fi
echo "packages, files, desktop entries, command lines and the installed server's login: all passed"
