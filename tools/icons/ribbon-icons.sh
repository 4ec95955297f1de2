#!/bin/bash
# Makes the ribbon's pictures in res/ribbon/32 and res/ribbon/16: the general ones are taken from
# the Tango icon library (public domain; Debian's tango-icon-theme, needed only to run this
# script), the ones of this program's own subjects (animals, arenas, tracks, charts) are drawn
# here with ImageMagick in the same manner. The PNGs are kept in the repository, so the build
# needs neither.
set -euo pipefail
cd "$(dirname "$0")/../.."
tango=${TANGO:-/usr/share/icons/Tango}
[ -d "$tango/32x32" ] || { draw play -fill '#73d216' -stroke '#4e9a06' -strokewidth 7 -draw 'polygon 30,14 114,64 30,114'
draw stop -fill '#ef2929' -stroke '#a40000' -strokewidth 7 -draw 'roundrectangle 20,20 108,108 10,10'
# Test states: waiting (an hourglass) and analysed (a tick).
draw pending -fill '#eeeeec' -stroke '#555753' -strokewidth 6 -draw 'polygon 28,12 100,12 64,64' \
    -draw 'polygon 64,64 28,116 100,116' -fill '#c17d11' -stroke none -draw 'polygon 44,104 84,104 64,80' \
    -draw 'polygon 46,28 82,28 64,52' -stroke '#2e3436' -strokewidth 8 -draw 'line 20,10 108,10' \
    -draw 'line 20,118 108,118'
draw analysed -fill none -stroke '#4e9a06' -strokewidth 22 -draw 'polyline 16,66 50,100 114,26' \
    -stroke '#8ae234' -strokewidth 10 -draw 'polyline 16,66 50,100 114,26'
echo "ribbon-icons: $tango not found (apt-get install tango-icon-theme)"; exit 1; }
out=res/ribbon
mkdir -p "$out/32" "$out/16"

# NAME TANGO-PATH: the library's own 32 and 16 pixel drawings.
take() {
    cp "$tango/32x32/$2.png" "$out/32/$1.png"
    cp "$tango/16x16/$2.png" "$out/16/$1.png"
}
take new actions/document-new
take open actions/document-open
take save actions/document-save
take save-as actions/document-save-as
take close actions/process-stop
take exit actions/system-log-out
take edit apps/accessories-text-editor
take delete actions/edit-delete
take clean actions/edit-clear
take check actions/system-search
take batch categories/applications-system
take options categories/preferences-system
take image mimetypes/image-x-generic
take fields actions/document-properties
take protocol mimetypes/x-office-document
take import mimetypes/package-x-generic
take people apps/system-users
take test-add actions/appointment-new
take tests-add mimetypes/x-office-calendar
take video mimetypes/video-x-generic
take folder status/folder-open
take record actions/media-record
take camera devices/camera-video
take show actions/go-jump
take spreadsheet mimetypes/x-office-spreadsheet
take previous actions/go-previous
take next actions/go-next
take keyboard devices/input-keyboard
take favourite emblems/emblem-favorite
take exclude emblems/emblem-unreadable
take information status/dialog-information
take curves apps/utilities-system-monitor
take copy actions/edit-copy
take add actions/list-add
take remove actions/list-remove
take up actions/go-up
take schedule apps/office-calendar
take display apps/preferences-desktop-theme

# NAME DRAW-ARGS...: drawn on a 128 x 128 canvas and scaled down, for smooth edges.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
draw() {
    local name=$1
    shift
    convert -size 128x128 xc:none -strokewidth 6 "$@" "$tmp/$name.png"
    convert "$tmp/$name.png" -resize 32x32 -strip "PNG32:$out/32/$name.png"
    convert "$tmp/$name.png" -resize 16x16 -strip "PNG32:$out/16/$name.png"
}
plus=(-fill '#73d216' -stroke '#4e9a06' -strokewidth 5
    -draw 'roundrectangle 80,66 96,126 4,4' -draw 'roundrectangle 58,88 118,104 4,4'
    -stroke none -draw 'rectangle 83,91 93,101')
# A laboratory mouse seen from above: body, head, ears, eyes and a curled tail.
mouse=(-fill none -stroke '#555753' -strokewidth 7 -draw 'bezier 22,94 4,112 2,76 16,66'
    -fill '#a0a39c' -stroke '#2e3436' -strokewidth 5 -draw 'ellipse 54,74 38,27 0,360'
    -draw 'ellipse 94,56 21,17 0,360'
    -fill '#f4a6b4' -draw 'circle 82,38 82,26' -draw 'circle 106,40 106,28'
    -fill '#2e3436' -stroke none -draw 'circle 100,55 100,50' -draw 'circle 112,62 112,58')
draw animal "${mouse[@]}"
draw animal-add "${mouse[@]}" "${plus[@]}"
# Columns of a list.
draw columns -fill white -stroke '#555753' -draw 'roundrectangle 8,16 120,112 6,6' \
    -fill '#729fcf' -stroke none -draw 'rectangle 12,20 116,38' \
    -stroke '#555753' -strokewidth 4 -draw 'line 44,20 44,108' -draw 'line 82,20 82,108' \
    -fill '#3465a4' -stroke none -draw 'rectangle 46,40 80,108'
# Rows grouped under their heads.
draw group-by -fill '#fce94f' -stroke '#c4a000' -draw 'roundrectangle 8,10 56,38 4,4' \
    -fill '#729fcf' -stroke '#204a87' -draw 'roundrectangle 44,52 120,74 4,4' \
    -draw 'roundrectangle 44,92 120,114 4,4' \
    -fill none -stroke '#555753' -strokewidth 5 -draw 'polyline 24,38 24,103 44,103' \
    -draw 'line 24,63 44,63'
# An arena with a zone and the animal's place.
arena=(-fill '#eeeeec' -stroke '#555753' -draw 'circle 64,64 64,8'
    -fill '#8ae234' -stroke '#4e9a06' -strokewidth 5 -draw 'circle 64,64 64,34')
draw arena "${arena[@]}" -fill none -stroke '#cc0000' -strokewidth 7 \
    -draw 'polyline 100,14 120,14 120,34' -draw 'polyline 28,114 8,114 8,94'
draw detect "${arena[@]}" -fill none -stroke '#cc0000' -strokewidth 6 -draw 'circle 64,64 64,46' \
    -draw 'line 64,10 64,40' -draw 'line 64,88 64,118' -draw 'line 10,64 40,64' -draw 'line 88,64 118,64'
draw track "${arena[@]}" -fill none -stroke '#cc0000' -strokewidth 6 \
    -draw 'bezier 26,80 40,30 70,100 88,44' -draw 'bezier 88,44 100,20 110,60 96,86' \
    -fill '#cc0000' -stroke none -draw 'circle 96,86 96,76'
# Charts.
axes=(-fill white -stroke '#555753' -strokewidth 4 -draw 'rectangle 8,8 120,120'
    -stroke '#2e3436' -strokewidth 6 -draw 'polyline 20,16 20,108 116,108')
draw chart "${axes[@]}" -fill '#729fcf' -stroke '#204a87' -strokewidth 4 \
    -draw 'rectangle 32,64 48,106' -draw 'rectangle 58,40 74,106' -draw 'rectangle 84,76 100,106' \
    -fill none -stroke '#cc0000' -strokewidth 5 -draw 'polyline 28,70 52,30 78,54 108,24'
draw chart-curves "${axes[@]}" -fill none -stroke '#3465a4' -strokewidth 7 \
    -draw 'polyline 24,90 48,56 72,70 112,26' -stroke '#f57900' -draw 'polyline 24,100 52,84 80,92 112,60'
draw chart-bars "${axes[@]}" -fill '#729fcf' -stroke '#204a87' -strokewidth 4 \
    -draw 'rectangle 30,54 48,106' -fill '#fcaf3e' -stroke '#ce5c00' -draw 'rectangle 56,30 74,106' \
    -fill '#8ae234' -stroke '#4e9a06' -draw 'rectangle 82,70 100,106'
draw chart-stacked "${axes[@]}" -stroke '#2e3436' -strokewidth 3 \
    -fill '#729fcf' -draw 'rectangle 32,74 54,106' -draw 'rectangle 72,60 94,106' \
    -fill '#fcaf3e' -draw 'rectangle 32,44 54,74' -draw 'rectangle 72,30 94,60' \
    -fill '#8ae234' -draw 'rectangle 32,26 54,44' -draw 'rectangle 72,16 94,30'
# A heat map: hot in the middle of the arena, cold at its edge.
draw heat-map -fill '#204a87' -stroke '#555753' -strokewidth 4 -draw 'roundrectangle 8,8 120,120 8,8' \
    -stroke none -fill '#3465a4' -draw 'circle 60,66 60,16' -fill '#73d216' -draw 'circle 58,68 58,30' \
    -fill '#edd400' -draw 'circle 56,68 56,42' -fill '#f57900' -draw 'circle 54,70 54,52' \
    -fill '#cc0000' -draw 'circle 54,70 54,60' -fill '#edd400' -draw 'circle 96,34 96,24'
# The workspace pane: a tree beside the page.
draw workspace -fill white -stroke '#555753' -draw 'roundrectangle 8,12 120,116 6,6' \
    -fill '#d3d7cf' -stroke none -draw 'rectangle 12,16 52,112' \
    -stroke '#555753' -strokewidth 4 -draw 'polyline 20,26 20,94 34,94' -draw 'line 20,52 34,52' \
    -draw 'line 20,74 34,74' -fill '#729fcf' -stroke none -draw 'rectangle 60,24 112,56'
draw all-tests -fill '#fce94f' -stroke '#c4a000' -draw 'roundrectangle 14,8 104,98 6,6' \
    -fill '#fcaf3e' -stroke '#ce5c00' -draw 'roundrectangle 24,20 114,110 6,6' \
    -fill '#729fcf' -stroke '#204a87' -draw 'roundrectangle 34,32 124,122 6,6'
draw play -fill '#73d216' -stroke '#4e9a06' -strokewidth 7 -draw 'polygon 30,14 114,64 30,114'
draw stop -fill '#ef2929' -stroke '#a40000' -strokewidth 7 -draw 'roundrectangle 20,20 108,108 10,10'
# Test states: waiting (an hourglass) and analysed (a tick).
draw pending -fill '#eeeeec' -stroke '#555753' -strokewidth 6 -draw 'polygon 28,12 100,12 64,64' \
    -draw 'polygon 64,64 28,116 100,116' -fill '#c17d11' -stroke none -draw 'polygon 44,104 84,104 64,80' \
    -draw 'polygon 46,28 82,28 64,52' -stroke '#2e3436' -strokewidth 8 -draw 'line 20,10 108,10' \
    -draw 'line 20,118 108,118'
draw analysed -fill none -stroke '#4e9a06' -strokewidth 22 -draw 'polyline 16,66 50,100 114,26' \
    -stroke '#8ae234' -strokewidth 10 -draw 'polyline 16,66 50,100 114,26'
echo "ribbon-icons: $(ls "$out/32" | wc -l) pictures"
