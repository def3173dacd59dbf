#!/usr/bin/env bash
# Installs what is needed, builds, prepares the data folder and starts the system.
# The program folder (ServerIP.ini, data/, QXDFile/) is $QXD_HOME, by default ./var.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QXD_HOME="${QXD_HOME:-$PWD/var}"
mkdir -p "$QXD_HOME"
if [ ! -f "$QXD_HOME/data/qxd_jxc0.db" ]; then
  build/tools/qxd-initdb "$QXD_HOME"
else
  echo "using the existing data folder $QXD_HOME/data"
fi
echo "databases ready in $QXD_HOME/data:"
ls -l "$QXD_HOME/data"
echo "look inside with: build/tools/qxd-sql --data \"$QXD_HOME\" --zt 1 --open 'select * from YH'"
