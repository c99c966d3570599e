#!/usr/bin/env bash
# Installs the build into a staged prefix and checks what a user gets: every program's --version
# from a moved copy of the prefix (the run path is relative to the program, the build tree out of
# reach), the desktop entry and the service unit as their validators read them.
#
# Usage: staged-install.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
programs=(KorvoInterface korvoctl korvo-monitor korvo-sim)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$work/stage" >"$work/install.log" || {
  cat "$work/install.log"
  exit 1
}
stage=$work/stage

unit=$stage/lib/systemd/system/korvo-monitor.service
grep -qx "ExecStart=$stage/bin/korvo-monitor .*" "$unit" || fail "the unit does not start $stage/bin/korvo-monitor"
if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify "$unit" || fail "systemd-analyze verify $unit"
else
  echo "SKIP: systemd-analyze is not installed; the unit is not verified"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$stage/share/applications/korvo-controller.desktop" || fail "desktop-file-validate"
else
  echo "SKIP: desktop-file-validate is not installed; the desktop entry is not validated"
fi
for file in share/icons/hicolor/scalable/apps/korvo-controller.svg lib/sysusers.d/korvo-monitor.conf \
  lib/tmpfiles.d/korvo-monitor.conf; do
  [ -f "$stage/$file" ] || fail "$file is not installed"
done
for program in "${programs[@]}"; do
  [ -f "$stage/share/man/man1/$program.1" ] || fail "no manual page for $program"
done

# Nothing but the programs and their link library lands in the prefix's bin and lib.
installed=$(cd "$stage" && find bin lib* -type f -not -path 'lib/systemd/*' -not -path 'lib/*.d/*' | sort)
library=$(cd "$stage" && ls lib*/libvqComm.so.* 2>/dev/null | grep -v '\.so\.[0-9]*$' || true)
expected=$(printf '%s\n' "${programs[@]/#/bin/}" "$library" | sort)
[ "$installed" = "$expected" ] || fail "installed files differ: $(diff <(echo "$expected") <(echo "$installed") | tr '\n' ' ')"
[ -n "$library" ] && [ -L "$stage/${library%.*.*}" ] || fail "libvqComm has no versioned soname link"

# The run path is relative to the program and names nothing of the build tree.
for program in "${programs[@]}"; do
  dynamic=$(readelf -d "$stage/bin/$program")
  runpath=$(sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p; s/.*(RPATH).*\[\(.*\)\]/\1/p' <<<"$dynamic")
  case "$runpath" in
    '$ORIGIN/../lib'*) ;;
    *) fail "$program's run path is '$runpath', not \$ORIGIN/../lib..." ;;
  esac
  grep -q "$(realpath "$build")" <<<"$dynamic" && fail "$program names the build tree in its dynamic section"
done

# Moved elsewhere, the programs must still find their library and start without a display.
mv "$stage" "$work/moved"
for program in "${programs[@]}"; do
  binary=$work/moved/bin/$program
  resolved=$(env -u LD_LIBRARY_PATH ldd "$binary" | awk '/libvqComm/ {print $3}')
  case "$resolved" in
    '' | "$work/moved/"*) ;;
    *) fail "$program loads libvqComm from $resolved" ;;
  esac
  output=$(env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary" --version 2>&1) \
    || fail "$program --version exits with $?: $output"
  [ "$output" = "$program $version" ] || fail "$program --version prints '$output', not '$program $version'"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "staged installation: every check passed"
