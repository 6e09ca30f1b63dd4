#!/usr/bin/env bash
# check_udev_rule.sh RULES_FILE
#   Parses a udev rules file as udevd reads it (KEY{ATTR}OP"VALUE", comma-separated) and checks
#   that each USB serial adapter family the device comes with gets the uaccess tag. Debian 12's
#   udev has no `udevadm verify`, and `udevadm test` needs the real device.
set -euo pipefail
file=$1

fail() {
  echo "FAIL: $file: $*" >&2
  exit 1
}

# Operators each key takes; keys marked with a brace need {ATTR}, the others must not have it.
declare -A ops=(
  [ACTION]='== !=' [DEVPATH]='== !=' [KERNEL]='== !=' [KERNELS]='== !=' [SUBSYSTEM]='== !='
  [SUBSYSTEMS]='== !=' [DRIVER]='== !=' [DRIVERS]='== !=' [TAGS]='== !=' [RESULT]='== !='
  [PROGRAM]='==' [ATTRS{]='== !=' [TEST{]='== !=' [CONST{]='== !='
  [ATTR{]='== != = += :=' [SYSCTL{]='== != = += :=' [ENV{]='== != = += -= :='
  [TAG]='== != = += -= :=' [SYMLINK]='== != = += -= :=' [NAME]='== != = += :='
  [OWNER]='= += :=' [GROUP]='= += :=' [MODE]='= += :=' [OPTIONS]='= += :='
  [RUN]='= += :=' [RUN{]='= += :=' [IMPORT{]='== != = += :=' [SECLABEL{]='= += :='
  [LABEL]='=' [GOTO]='='
)
# A key, an optional {attribute}, an operator and a double-quoted value, then a comma or the end.
token='^[[:space:]]*([A-Z_]+)(\{([^}]*)\})?[[:space:]]*(==|!=|\+=|-=|:=|=)[[:space:]]*"([^"]*)"[[:space:]]*(,?)'

declare -A labels=() gotos=()
uaccess_vendors=()
n=0 line=
while IFS= read -r part || [ -n "$part" ]; do
  n=$((n + 1))
  # A backslash at the end continues the rule on the next line.
  if [[ $part == *\\ ]]; then
    line+="${part%\\}"
    continue
  fi
  line+=$part
  rest=$line
  line=
  [[ $rest =~ ^[[:space:]]*(#|$) ]] && continue

  vendor= tagged=
  while [[ -n ${rest//[[:space:]]/} ]]; do
    [[ $rest =~ $token ]] || fail "line $n: cannot parse: ${rest#"${rest%%[![:space:]]*}"}"
    key=${BASH_REMATCH[1]} attr=${BASH_REMATCH[3]} op=${BASH_REMATCH[4]} value=${BASH_REMATCH[5]}
    separator=${BASH_REMATCH[6]}
    rest=${rest:${#BASH_REMATCH[0]}}
    name=$key
    [ -n "${BASH_REMATCH[2]}" ] && name+="{"
    [ -n "${ops[$name]+set}" ] || fail "line $n: unknown key ${BASH_REMATCH[1]}${BASH_REMATCH[2]}"
    [[ " ${ops[$name]} " == *" $op "* ]] || fail "line $n: $key does not take $op"
    if [ "$name" = "$key{" ] && [ -z "$attr" ]; then fail "line $n: $key{} names no attribute"; fi
    if [ -z "$separator" ] && [[ -n ${rest//[[:space:]]/} ]]; then
      fail "line $n: no comma before ${rest#"${rest%%[![:space:]]*}"}"
    fi
    case "$key" in
      LABEL) labels[$value]=1 ;;
      GOTO) gotos[$value]=$n ;;
      MODE) [[ $value =~ ^[0-7]{3,4}$ ]] || fail "line $n: MODE $value is not octal" ;;
      TAG) [ "$value" = uaccess ] && [ "$op" = "+=" ] && tagged=1 ;;
      ATTRS) [ "$attr" = idVendor ] && [ "$op" = "==" ] && vendor=$value ;;
    esac
  done
  [ -n "$vendor" ] && [ -n "$tagged" ] && uaccess_vendors+=("$vendor")
done <"$file"
[ -z "$line" ] || fail "the last line ends in a backslash"

for label in "${!gotos[@]}"; do
  [ -n "${labels[$label]+set}" ] || fail "line ${gotos[$label]}: GOTO to a missing LABEL $label"
done
# FTDI, WCH (CH340/CH341), Silicon Labs (CP210x), Prolific (PL2303).
for vendor in 0403 1a86 10c4 067b; do
  [[ " ${uaccess_vendors[*]-} " == *" $vendor "* ]] || fail "no uaccess rule for vendor $vendor"
done
