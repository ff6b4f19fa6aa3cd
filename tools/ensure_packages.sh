#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are not
# installed yet (as root, or through sudo). An i386 package brings the i386
# architecture in first.
#   tools/ensure_packages.sh PACKAGE...
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0
echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
case " ${missing[*]}" in
  *:i386*) "${sudo_cmd[@]}" dpkg --add-architecture i386 ;;
esac
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
