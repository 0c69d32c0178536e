#!/usr/bin/env bash
# The manual pages: no complaint from mandoc's linter (at its warning level) nor from groff
# through man --warnings, and the capture tool's page in step with its --help: every option
# that --help lists has its entry in the page, with the same default.
#
# Usage: manpages.sh <folder of the built pages> <ondrisk-capture>
set -uo pipefail
mandir=$1
capture=$2
failed=0

fail() {
  echo "FAIL: $*" >&2
  failed=1
}

for page in "$mandir/ondrisk.6" "$mandir/ondrisk-capture.1" "$mandir/ondrisk-studio.1"; do
  lint=$(mandoc -T lint -W warning "$page" 2>&1) || fail "mandoc on $(basename "$page"):
$lint"
  # man renders to its pager's width; any diagnostic of groff's goes to standard error.
  warnings=$(MANWIDTH=80 man --warnings=all -E UTF-8 -l "$page" 2>&1 >/dev/null) ||
    fail "man could not render $(basename "$page")"
  [ -z "$warnings" ] || fail "man --warnings on $(basename "$page"):
$warnings"
done

# The capture tool's page as text, one long line per paragraph, so that phrases are not broken.
page=$(mandoc -T ascii -O width=1000 "$mandir/ondrisk-capture.1" | col -bx | tr -s ' ')
help=$("$capture" --help) || fail "ondrisk-capture --help failed"

options=$(grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' <<<"$help" | sed 's/^[ ,]//' | sort -u)
[ "$(wc -l <<<"$options")" -ge 14 ] || fail "only $(wc -l <<<"$options") options found in --help"
for option in $options; do
  # An option's entry starts its line in the page's list of options.
  grep -qE -- "^ *(-[a-z], )?$option( |,|$)" <<<"$page" || fail "$option is in --help but has no entry in the page"
done
# Options the page describes that --help does not know.
for option in $(grep -oE -- '^ *(-[a-z], )?--[a-z][a-z-]*' <<<"$page" | grep -oE -- '--[a-z-]+' | sort -u); do
  grep -qxF -- "$option" <<<"$options" || fail "the page describes $option, which --help does not list"
done

# Each default in --help, "(default X)" up to its closing bracket, joined over wrapped lines.
flat=$(tr '\n' ' ' <<<"$help" | tr -s ' ')
while IFS= read -r default; do
  grep -qF -- "$default" <<<"$page" || fail "the page does not say \"$default\""
done < <(grep -oE '\(default[^)]*\)' <<<"$flat" | sed 's/^(//; s/)$//')

# The examples of --help are among the page's.
while IFS= read -r example; do
  grep -qF -- "$example" <<<"$page" || fail "the example \"$example\" of --help is not in the page"
done < <(grep -E '^  ondrisk-capture ' <<<"$help" | sed 's/^ *//')

[ "$failed" -eq 0 ] && echo "manual pages: lint clean, $(wc -l <<<"$options") options in step with --help"
exit "$failed"
