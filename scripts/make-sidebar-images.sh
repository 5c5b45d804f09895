#!/usr/bin/env bash
# Writes the sidebar's images into resources/images: the box, project, context, goal and filter
# icons (16 px), the Tomorrow icon for every day of the month, the count divider and the groups'
# fold buttons (10 px); each as "-ori" (grey, on the sidebar's light background) and "-sel"
# (white, on the blue selection). Run it again after changing a drawing here; the files it
# writes are kept in the repository.
set -euo pipefail
out=$(cd "$(dirname "$0")/.." && pwd)/resources/images
ori='#738291'
sel='#FFFFFF'

# svg <file> <size> <body, with @ for the colour> for both looks; <file> without the look.
svg() {
  local name=$1 size=$2 body=$3 look colour
  for look in ori sel; do
    if [ "$look" = ori ]; then colour=$ori; else colour=$sel; fi
    printf '<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">\n%s\n</svg>\n' \
      "$size" "$size" "$size" "$size" "${body//@/$colour}" >"$out/$name-$look.svg"
  done
}

line='fill="none" stroke="@" stroke-width="1.4" stroke-linecap="round" stroke-linejoin="round"'

svg icon-leftbox-inbox 16 "<path d=\"M2.5 9.5 L4.5 3.5 H11.5 L13.5 9.5 V12.5 H2.5 Z M2.5 9.5 H5.5 L6.5 11 H9.5 L10.5 9.5 H13.5\" $line/>"
svg icon-leftbox-today 16 '<path d="M8 1.8 L9.8 5.6 L13.9 6.1 L10.9 8.9 L11.7 13 L8 11 L4.3 13 L5.1 8.9 L2.1 6.1 L6.2 5.6 Z" fill="@"/>'
svg icon-leftbox-next 16 "<circle cx=\"8\" cy=\"8\" r=\"5.8\" $line/><path d=\"M5 8 H10.5 M8.2 5.5 L10.7 8 L8.2 10.5\" $line/>"
svg icon-leftbox-waiting 16 "<path d=\"M4 2.5 H12 M4 13.5 H12 M5 2.5 C5 6 7.5 6.5 7.5 8 C7.5 9.5 5 10 5 13.5 M11 2.5 C11 6 8.5 6.5 8.5 8 C8.5 9.5 11 10 11 13.5\" $line/><path d=\"M6 13 C6 11.5 8 10.5 8 10.5 C8 10.5 10 11.5 10 13 Z\" fill=\"@\"/>"
svg icon-leftbox-completed 16 "<rect x=\"2.5\" y=\"2.5\" width=\"11\" height=\"11\" rx=\"2\" $line/><path d=\"M5 8.2 L7.2 10.4 L11.2 5.6\" $line/>"
svg icon-leftbox-trash 16 "<path d=\"M2.5 4.5 H13.5 M6 4.5 V2.8 H10 V4.5 M4 4.5 L4.8 13.5 H11.2 L12 4.5 M6.8 7 V11 M9.2 7 V11\" $line/>"
svg icon-leftbox-scheduled 16 "<rect x=\"2.5\" y=\"3.5\" width=\"11\" height=\"10\" rx=\"1.5\" $line/><path d=\"M2.5 6.5 H13.5 M5.5 2 V4.5 M10.5 2 V4.5\" $line/><path d=\"M5 8.5 h1.5 v1.5 h-1.5 Z M7.25 8.5 h1.5 v1.5 h-1.5 Z M9.5 8.5 h1.5 v1.5 h-1.5 Z M5 11 h1.5 v1.5 h-1.5 Z M7.25 11 h1.5 v1.5 h-1.5 Z\" fill=\"@\"/>"
svg icon-leftbox-someday 16 "<path d=\"M4.5 12.5 H11.5 A2.5 2.5 0 0 0 11.6 7.5 A3.6 3.6 0 0 0 4.7 7.8 A2.35 2.35 0 0 0 4.5 12.5 Z\" $line/>"
svg icon-leftbox-project 16 "<path d=\"M2.5 4 V12.5 H13.5 V5.5 H8 L6.5 3.5 H3 Z M2.5 7 H13.5\" $line/>"
svg icon-leftbox-context 16 "<path d=\"M8 14 C8 14 3.5 9.5 3.5 6.5 A4.5 4.5 0 0 1 12.5 6.5 C12.5 9.5 8 14 8 14 Z\" $line/><circle cx=\"8\" cy=\"6.5\" r=\"1.6\" fill=\"@\"/>"
svg icon-leftbox-goal 16 "<circle cx=\"8\" cy=\"8\" r=\"5.8\" $line/><circle cx=\"8\" cy=\"8\" r=\"3.2\" $line/><circle cx=\"8\" cy=\"8\" r=\"1.1\" fill=\"@\"/>"
svg icon-leftbox-filter 16 "<path d=\"M2.5 3 H13.5 L9.3 8.3 V12.8 L6.7 11.5 V8.3 Z\" $line/>"

# Tomorrow: a calendar leaf showing the day of the month.
for day in $(seq 1 31); do
  svg "icon-leftbox-tomorrow$day" 16 "<rect x=\"2.5\" y=\"2.5\" width=\"11\" height=\"11.5\" rx=\"1.5\" $line/><path d=\"M2.5 5.5 H13.5\" $line/><text x=\"8\" y=\"12.6\" text-anchor=\"middle\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"6.8\" font-weight=\"bold\" fill=\"@\">$day</text>"
done

# The divider between the overdue and the all count.
ori='#A7B2BD' sel='#FFFFFF'
for look in ori sel; do
  if [ "$look" = ori ]; then colour=$ori; else colour=$sel; fi
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="5" height="12" viewBox="0 0 5 12">\n<path d="M4 1 L1 11" stroke="%s" stroke-width="1.1" stroke-linecap="round"/>\n</svg>\n' \
    "$colour" >"$out/divider-leftnum-$look.svg"
done

# Fold buttons: a triangle pointing right (folded) or down (unfolded); the plain ones without
# a suffix, the selected ones "-sel".
fold() {
  local name=$1 points=$2
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">\n<path d="%s" fill="%s"/>\n</svg>\n' \
    "$points" '#8D98A3' >"$out/$name.svg"
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">\n<path d="%s" fill="%s"/>\n</svg>\n' \
    "$points" '#FFFFFF' >"$out/$name-sel.svg"
}
fold icon-folded 'M3 1.5 L8 5 L3 8.5 Z'
fold icon-unfolded 'M1.5 3 L8.5 3 L5 8 Z'
