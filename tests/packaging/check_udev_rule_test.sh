#!/usr/bin/env bash
# check_udev_rule_test.sh: the rule checker on the packaged rule and on broken copies of it, so
# that a rule udevd would skip cannot pass the install and package checks.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
checker=$here/check_udev_rule.sh
rule=$here/../../packaging/70-veltrano.rules
scratch=$(mktemp -d "${TMPDIR:-/tmp}/veltrano-udev.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

"$checker" "$rule" || { echo "FAIL: the packaged rule is rejected" >&2; exit 1; }

# Each case: a sed script applied to the packaged rule | what the checker must report.
cases=(
  's/ATTRS{idVendor}=="0403"/ATTRS{idVendor}="0403"/|ATTRS does not take ='
  's/"0403", ATTRS/"0403" ATTRS/|no comma before ATTRS'
  's/TAG+="uaccess"$/TAG+="uaccess/|cannot parse'
  's/ATTRS{idVendor}=="10c4"/ATRS{idVendor}=="10c4"/|unknown key ATRS{idVendor}'
  's/ATTRS{idVendor}=="067b"/ATTRS{}=="067b"/|ATTRS{} names no attribute'
  's/LABEL="veltrano_end"/LABEL="veltrano_done"/|GOTO to a missing LABEL veltrano_end'
  's/"1a86", \(.*\)TAG+="uaccess"/"1a86", \1MODE="0666"/|no uaccess rule for vendor 1a86'
  's/TAG+="uaccess"$/TAG+="uaccess", MODE="666x"/|MODE 666x is not octal'
  '$s/$/ \\/|ends in a backslash'
)
for c in "${cases[@]}"; do
  script=${c%%|*} want=${c#*|}
  sed "$script" "$rule" >"$scratch/rules"
  if cmp -s "$rule" "$scratch/rules"; then
    echo "FAIL: '$script' changes nothing in the rule" >&2
    failures=$((failures + 1))
  elif got=$("$checker" "$scratch/rules" 2>&1); then
    echo "FAIL: '$script' passes the checker" >&2
    failures=$((failures + 1))
  elif [[ $got != *"$want"* ]]; then
    echo "FAIL: '$script' reports '$got', not '$want'" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "udev rule checker: ok"
