#!/usr/bin/env bash
# Fetches the source of Dear ImGui 1.92 from Debian unstable (Debian 12 ships 1.86 only) into
# build/third_party/imgui. It uses a private apt configuration under the build folder, so the
# system's apt sources, lists and cache stay untouched. Does nothing when the source is there.
set -euo pipefail
cd "$(dirname "$0")/../.."

dest=build/third_party/imgui
if [ -f "$dest/imgui.h" ] && [ -f "$dest/misc/freetype/imgui_freetype.cpp" ]; then
  exit 0
fi

root=$(pwd)/build/third_party/apt
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
if [ ! -r "$keyring" ]; then
  echo "imgui: $keyring is missing (install debian-archive-keyring)" >&2
  exit 1
fi
mkdir -p "$root/etc/sources.list.d" "$root/etc/preferences.d" "$root/state/lists/partial" \
  "$root/cache/archives/partial" "$root/src"
# Unstable's Release file is signed by Debian's archive keys, which the bookworm keyring holds.
echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian unstable main" > "$root/etc/sources.list"
apt_opts=(
  -o "Dir::Etc::SourceList=$root/etc/sources.list"
  -o "Dir::Etc::SourceParts=$root/etc/sources.list.d"
  -o "Dir::Etc::Preferences=$root/etc/preferences"
  -o "Dir::Etc::PreferencesParts=$root/etc/preferences.d"
  -o "Dir::State=$root/state"
  -o "Dir::Cache=$root/cache"
  -o "APT::Sandbox::User=root"
)

echo "imgui: fetching the source package from Debian unstable"
apt-get -qq "${apt_opts[@]}" update
rm -rf "$root/src" && mkdir -p "$root/src"
(cd "$root/src" && apt-get -qq "${apt_opts[@]}" source imgui >/dev/null)
unpacked=$(find "$root/src" -mindepth 1 -maxdepth 1 -type d -name 'imgui-*' | head -n 1)
if [ -z "$unpacked" ] || [ ! -f "$unpacked/imgui.h" ]; then
  echo "imgui: the source package did not unpack" >&2
  exit 1
fi
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$unpacked" "$dest"
grep -m1 '#define IMGUI_VERSION ' "$dest/imgui.h"
