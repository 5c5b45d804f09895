#!/usr/bin/env bash
# Writes the images of the task-list rows into resources/images: the check box in its four looks
# (open, pressed, completed, archived; 18 px), the repeat, notes, audio and subtask icons, the
# Today button (on, off, under the pointer), the dashed divider before a due date, the project and
# goal icons and the open-task badge of a project row. Run it again after changing a drawing here;
# the files it writes are kept in the repository.
set -euo pipefail
out=$(cd "$(dirname "$0")/.." && pwd)/resources/images

# svg <file> <width> <height> <body>
svg() {
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">\n%s\n</svg>\n' \
    "$2" "$3" "$2" "$3" "$4" >"$out/$1.svg"
}

grey='#8D98A3'
blue='#3E8DDD'
line="fill=\"none\" stroke-width=\"1.4\" stroke-linecap=\"round\" stroke-linejoin=\"round\""

# Check box: a rounded square; pressed shows the tick faintly; completed is filled with a white
# tick; archived is a grey box with a bar.
svg icon-taskbar-checkbox-ori 18 18 "<rect x=\"2.5\" y=\"2.5\" width=\"13\" height=\"13\" rx=\"3\" fill=\"#FFFFFF\" stroke=\"#A9B4BF\" stroke-width=\"1\"/>"
svg icon-taskbar-checkbox-sel 18 18 "<rect x=\"2.5\" y=\"2.5\" width=\"13\" height=\"13\" rx=\"3\" fill=\"#EAF3FC\" stroke=\"$blue\" stroke-width=\"1\"/><path d=\"M5.5 9.2 L8 11.6 L12.6 6.4\" stroke=\"$blue\" $line/>"
svg icon-taskbar-checkbox-completed 18 18 "<rect x=\"2\" y=\"2\" width=\"14\" height=\"14\" rx=\"3\" fill=\"$blue\"/><path d=\"M5.5 9.2 L8 11.6 L12.6 6.4\" stroke=\"#FFFFFF\" fill=\"none\" stroke-width=\"1.8\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"
svg icon-taskbar-checkbox-archived 18 18 "<rect x=\"2.5\" y=\"2.5\" width=\"13\" height=\"13\" rx=\"3\" fill=\"#E4E8EC\" stroke=\"#B7C0C8\" stroke-width=\"1\"/><path d=\"M6 9 H12\" stroke=\"$grey\" $line/>"

# Icons drawn 14 px inside their 20 px frames.
svg icon-taskbar-repeat 20 20 "<path d=\"M5 9 A5 5 0 0 1 14 7 M15 11 A5 5 0 0 1 6 13\" stroke=\"$grey\" $line/><path d=\"M14.6 4.4 L14.4 7.6 L11.3 7.1 M5.4 15.6 L5.6 12.4 L8.7 12.9\" stroke=\"$grey\" $line/>"
svg icon-taskbar-description 20 20 "<path d=\"M5.5 3.5 H11.5 L14.5 6.5 V16.5 H5.5 Z M11.5 3.5 V6.5 H14.5 M7.5 9.5 H12.5 M7.5 12 H12.5 M7.5 14.5 H10.5\" stroke=\"$grey\" $line/>"
svg icon-taskbar-audio 20 20 "<rect x=\"8\" y=\"3.5\" width=\"4\" height=\"8\" rx=\"2\" stroke=\"$grey\" $line/><path d=\"M5.5 9.5 A4.5 4.5 0 0 0 14.5 9.5 M10 14 V16.5 M7.5 16.5 H12.5\" stroke=\"$grey\" $line/>"
svg icon-taskbar-subtask 26 26 "<path d=\"M7 7.5 H19 M10 13 H19 M10 18.5 H19 M7 9.5 V18.5 H8\" stroke=\"$grey\" $line/><circle cx=\"7.5\" cy=\"13\" r=\"0.9\" fill=\"$grey\"/>"

# Today button: a star, filled while the task starts today, outlined otherwise.
star='M8 1.8 L9.8 5.6 L13.9 6.1 L10.9 8.9 L11.7 13 L8 11 L4.3 13 L5.1 8.9 L2.1 6.1 L6.2 5.6 Z'
svg icon-taskbar-today 16 16 "<path d=\"$star\" fill=\"#F2A93B\"/>"
svg icon-taskbar-nottoday 16 16 "<path d=\"$star\" fill=\"none\" stroke=\"#B7C0C8\" stroke-width=\"1.2\" stroke-linejoin=\"round\"/>"
svg icon-taskbar-today-hovered 16 16 "<path d=\"$star\" fill=\"#FBE3BD\" stroke=\"#F2A93B\" stroke-width=\"1.2\" stroke-linejoin=\"round\"/>"

# The dashed divider before a due date.
svg icon-taskbar-dashedline 2 26 "<path d=\"M1 1 V25\" stroke=\"#C9D1D8\" stroke-width=\"1\" stroke-dasharray=\"2 2\"/>"

# Project icon (a folder, 14 x 18) and goal icon (a target, 16 x 16).
svg icon-projectbar-project 14 18 "<path d=\"M1.5 5 V14.5 H12.5 V6.5 H7 L5.5 4.5 H2 Z M1.5 8 H12.5\" stroke=\"$grey\" $line/>"
svg icon-goalbar-goal 16 16 "<circle cx=\"8\" cy=\"8\" r=\"5.8\" stroke=\"$grey\" $line/><circle cx=\"8\" cy=\"8\" r=\"3.2\" stroke=\"$grey\" $line/><circle cx=\"8\" cy=\"8\" r=\"1.1\" fill=\"$grey\"/>"

# The badge behind a project's open-task count.
svg bg-projectbar-num 32 17 "<rect x=\"1\" y=\"1.5\" width=\"30\" height=\"14\" rx=\"7\" fill=\"#E3E9EE\" stroke=\"#D2DAE1\" stroke-width=\"1\"/>"
