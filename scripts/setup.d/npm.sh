#!/usr/bin/env bash
# Installs the npm packages of package.json (the icon font) into node_modules. Does nothing when the
# installed versions already match.
set -euo pipefail
cd "$(dirname "$0")/../.."

want=$(node -p 'require("./package.json").dependencies["@phosphor-icons/web"]' 2>/dev/null || true)
have=$(node -p 'require("./node_modules/@phosphor-icons/web/package.json").version' 2>/dev/null || true)
if [ -n "$want" ] && [ "$want" = "$have" ]; then
  exit 0
fi

if ! command -v npm >/dev/null 2>&1; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "npm.sh: installing npm"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends npm
fi

echo "npm.sh: installing the npm packages"
# npm's cache and logs under the build folder, like the source fetch of imgui.sh: nothing in HOME.
npm_opts=(--cache "$(pwd)/build/third_party/npm" --no-update-notifier --no-audit --no-fund --loglevel=error)
if [ -f package-lock.json ]; then
  npm ci "${npm_opts[@]}"
else
  npm install "${npm_opts[@]}"
fi
