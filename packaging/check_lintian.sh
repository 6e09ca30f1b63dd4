#!/usr/bin/env bash
# check_lintian.sh DEB [--unfortified]: lintian on the package; any error or warning fails, and
# so does a hardening tag, which lintian 2.116 rates as information only. --unfortified lets
# hardening-no-fortify-functions pass, for a package from a build without FORTIFY.
set -euo pipefail
deb=$1
allowed='^$'
[ "${2:-}" = --unfortified ] && allowed=': hardening-no-fortify-functions '
if ! command -v lintian >/dev/null 2>&1; then
  echo "lintian is not installed: sudo apt install lintian" >&2
  exit 1
fi
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
status=0
report=$(lintian --display-info --fail-on none "$deb" 2>"$errors") || status=$?
# Run as root (CI, containers) lintian says it would rather not; that is no finding.
grep -v 'running with root privileges' "$errors" >&2 || true
if [ "$status" -ne 0 ]; then
  echo "lintian could not check $deb (status $status)" >&2
  exit 1
fi
[ -z "$report" ] || printf '%s\n' "$report"
if grep -Ev "$allowed" <<<"$report" | grep -Eq '^[EW]: |: hardening-'; then
  echo "lintian: $(basename "$deb") has errors, warnings or hardening gaps (above)" >&2
  exit 1
fi
echo "lintian: $(basename "$deb") is clean"
