#!/usr/bin/env bash
# Fails when a header under game/ declares a class-wide static that can
# change (not constexpr, not const) and is not on the allowed list: settings
# and services are passed to the objects that use them, not parked in a
# class for anyone to read or write. The list holds the menu's settings
# façade and what is still waiting to be moved, one "path name" a line.
set -u
root="${1:?usage: check-statics.sh SOURCE_DIR}"
cd "$root" || exit 2
allowed="tests/layering/allowed-statics.txt"
status=0

# "path name" for every mutable class-wide static declared in a header.
found() {
  grep -rnE --include='*.h' '^[[:space:]]*(inline[[:space:]]+static|static[[:space:]]+inline|static)[[:space:]]' game |
    grep -vE ':[0-9]+:[[:space:]]*(inline[[:space:]]+)?static[[:space:]]+(inline[[:space:]]+)?(constexpr|const)[[:space:]]' |
    while IFS= read -r hit; do
      local path=${hit%%:*} text=${hit#*:*:}
      text=${text%%//*}
      # Template arguments hide the parentheses of function types.
      local prev=""
      while [ "$prev" != "$text" ]; do
        prev=$text
        text=$(sed -E 's/<[^<>]*>//g' <<<"$text")
      done
      # A function: a parenthesis before any initializer or body.
      local head=${text%%=*}
      head=${head%%\{*}
      [[ $head == *"("* ]] && continue
      [[ $text == *";"* ]] || continue
      # Each name of the declaration (a, b, c;), the type dropped.
      local names
      names=$(sed -E 's/[[:space:]]*(=[^,]*|\{[^,]*)?;.*$//; s/[[:space:]]*,[[:space:]]*/\n/g' <<<"$head;")
      while IFS= read -r part; do
        echo "$path $(sed -E 's/.*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*$/\1/' <<<" $part")"
      done <<<"$names"
    done
}

list=$(found | sort -u)
while IFS= read -r entry; do
  [ -n "$entry" ] || continue
  if ! grep -qxF "$entry" <(grep -vE '^[[:space:]]*(#|$)' "$allowed"); then
    echo "mutable class-wide static: $entry (pass it to the object that uses it)"
    status=1
  fi
done <<<"$list"
# Entries whose static is gone leave the list with it.
while IFS= read -r entry; do
  if ! grep -qxF "$entry" <<<"$list"; then
    echo "allowed-statics.txt lists a static that is gone: $entry"
    status=1
  fi
done < <(grep -vE '^[[:space:]]*(#|$)' "$allowed")

[ $status -eq 0 ] && echo "statics ok"
exit $status
