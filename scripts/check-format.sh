#!/usr/bin/env bash
# Fails when a C++ source file differs from what .clang-format makes of it.
# `scripts/check-format.sh --fix` rewrites them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/qxd-format.$$; then
  grep -o '^[^ :]*\.\(cpp\|h\):[0-9]*' /tmp/qxd-format.$$ | sort -u | head -20
  rm -f /tmp/qxd-format.$$
  echo "format check: run scripts/check-format.sh --fix" >&2
  exit 1
fi
rm -f /tmp/qxd-format.$$
echo "format check: ${#files[@]} files as .clang-format wants them"
