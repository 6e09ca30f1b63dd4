#!/usr/bin/env bash
# check_install.sh install|package BUILD_DIR VERSION fortified|unfortified
#   install: installs the build under a scratch DESTDIR and checks what lands there.
#   package: builds the Debian package from the build and checks its files and control data,
#            and that lintian finds nothing in it (but unfortified programs, when the build is
#            one without FORTIFY).
set -euo pipefail
mode=$1 build=$2 version=$3 fortify=$4
here=$(dirname "$(readlink -f "$0")")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/veltrano-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Everything the install holds, relative to the root; no test or benchmark program.
expected=(
  usr/bin/veltrano
  usr/bin/veltrano-devicesim
  usr/bin/veltrano-fleet
  usr/bin/veltrano-tune
  usr/lib/systemd/system/veltrano-fleet-status.service
  usr/lib/systemd/system/veltrano-fleet-status.timer
  usr/lib/udev/rules.d/70-veltrano.rules
  usr/share/applications/veltrano.desktop
  usr/share/doc/veltrano/changelog.gz
  usr/share/doc/veltrano/copyright
  usr/share/man/man1/veltrano.1.gz
  usr/share/man/man1/veltrano-devicesim.1.gz
  usr/share/man/man1/veltrano-fleet.1.gz
  usr/share/man/man1/veltrano-tune.1.gz
  usr/share/veltrano/translations/veltrano_en.qm
)
for size in 32 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/veltrano.png")
done

# The file list, then what the files hold, in an install tree rooted at $1.
check_files() {
  local root=$1
  (cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||') >"$scratch/files"
  if ! diff -u <(printf '%s\n' "${expected[@]}" | sort) <(sort "$scratch/files"); then
    fail "installed files differ from the expected list (- expected, + installed)"
  fi
  "$here/check_udev_rule.sh" "$root/usr/lib/udev/rules.d/70-veltrano.rules"
  local f
  for f in "$root"/usr/share/man/man1/*.gz "$root/usr/share/doc/veltrano/changelog.gz"; do
    gzip -t "$f" || fail "$f is no gzip file"
  done
  # The installed programs find their translations where the install put them.
  local refusal
  refusal=$("$root/usr/bin/veltrano-tune" --lang en show "$root/no-such.slv" 2>&1 || true)
  grep -q 'Cannot open the file' <<<"$refusal" || fail "veltrano-tune --lang en: $refusal"
  # The timer starts the service of its own name, whose command line the program takes: run
  # as the unit runs it, it stops only at the missing inventory.
  local unit="$root/usr/lib/systemd/system/veltrano-fleet-status"
  grep -q '^WantedBy=timers.target' "$unit.timer" || fail "the timer is not wanted by timers.target"
  local command
  command=$(sed -n 's|^ExecStart=/usr/bin/veltrano-fleet ||p' "$unit.service")
  [ -n "$command" ] || fail "the service does not start /usr/bin/veltrano-fleet"
  refusal=$("$root/usr/bin/veltrano-fleet" --lang en $command 2>&1 || true)
  grep -q 'fleet.yaml: Cannot read the inventory' <<<"$refusal" || fail "the service's command: $refusal"
  # The changelog's newest entry must be this version's.
  local logged
  logged=$(gzip -dc "$root/usr/share/doc/veltrano/changelog.gz" | sed -n '1s/^veltrano (\([^)]*\)).*/\1/p')
  [ "$logged" = "$version" ] || fail "the changelog's newest entry is ${logged:-missing}, not $version"
}

# Width and height from a PNG's header.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

check_install() {
  local root="$scratch/root"
  DESTDIR="$root" cmake --install "$build" --prefix /usr >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
  check_files "$root"

  for p in veltrano veltrano-devicesim; do
    [ -x "$root/usr/bin/$p" ] || fail "usr/bin/$p is not executable"
  done
  local desktop="$root/usr/share/applications/veltrano.desktop"
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects veltrano.desktop"
  # The entry must start a program and show an icon that the install really provides.
  local exec icon
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -x "$root/usr/bin/$exec" ] || fail "Exec=$exec is not an installed program"
  [ -f "$root/usr/share/icons/hicolor/32x32/apps/$icon.png" ] || fail "Icon=$icon is not installed"
  grep -q '^Name\[zh_CN\]=' "$desktop" || fail "no Chinese name in the desktop entry"
  local f dir
  for f in "$root"/usr/share/icons/hicolor/*/apps/veltrano.png; do
    dir=$(basename "$(dirname "$(dirname "$f")")")
    [ "$(png_size "$f")" = "$dir" ] || fail "$dir icon is $(png_size "$f")"
  done
}

check_package() {
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
  local debs=("$scratch"/out/*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack wrote no single .deb: ${debs[*]}"
  local deb=${debs[0]}
  local arch
  arch=$(dpkg --print-architecture)
  [ "$(basename "$deb")" = "veltrano_${version}_${arch}.deb" ] || fail "package file $(basename "$deb")"

  dpkg-deb --extract "$deb" "$scratch/root"
  check_files "$scratch/root"

  field() { dpkg-deb --field "$deb" "$1"; }
  [ "$(field Package)" = veltrano ] || fail "Package: $(field Package)"
  [ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
  [ -n "$(field Maintainer)" ] || fail "no Maintainer"
  [ -n "$(field Description)" ] || fail "no Description"
  local depends names
  depends=$(field Depends)
  names=$(tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }')
  # From the linked libraries: the Qt modules and the C and C++ runtimes.
  for lib in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6 qt6-qpa-plugins; do
    grep -Fxq "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
  done
  local lintian=("$here/../../packaging/check_lintian.sh" "$deb")
  [ "$fortify" = fortified ] || lintian+=(--unfortified)
  "${lintian[@]}" || fail "lintian rejects the package"
}

case "$mode" in
  install) check_install ;;
  package) check_package ;;
  *) fail "unknown mode $mode" ;;
esac
echo "$mode: ok"
