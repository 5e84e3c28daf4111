#!/bin/sh
# link_listing.sh LINK-COMMAND...: the linker launcher of TW_LIST_UNUSED (list_unused.cmake).
# Runs the link; when it asks lld for its collected sections (--print-gc-sections), what lld
# prints on its standard output (the files loaded and the sections collected) goes to
# OUTPUT.gc-sections beside the linked file OUTPUT instead of the terminal. Errors and warnings
# (standard error) pass through.
out=
prev=
listing=
for arg in "$@"; do
  [ "$prev" = -o ] && out=$arg
  case $arg in *--print-gc-sections*) listing=1 ;; esac
  prev=$arg
done
if [ -z "$listing" ] || [ -z "$out" ]; then
  exec "$@"
fi
if "$@" >"$out.gc-sections.tmp"; then
  # Dated after the linked file, which lld writes after its listing.
  mv -f "$out.gc-sections.tmp" "$out.gc-sections" && touch "$out.gc-sections"
else
  status=$?
  rm -f "$out.gc-sections.tmp"
  exit $status
fi
