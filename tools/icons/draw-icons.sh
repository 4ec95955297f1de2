#!/bin/bash
# Draws the pictures the panel markup names by id into res/bitmaps and res/icons. Each is drawn
# four times larger with ImageMagick and scaled down, for smooth edges. Run it again after a
# change; the PNGs are kept in the repository, so the build needs no ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/../.."
out_b=res/bitmaps
out_i=res/icons
mkdir -p "$out_b" "$out_i"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# draw FILE SIZE DRAW-ARGS...: the drawing is on an 80 x 80 canvas (4 x 20), scaled to SIZE.
draw() {
    local file=$1 size=$2
    shift 2
    convert -size 80x80 xc:none -strokewidth 6 "$@" -resize "${size}x${size}" -strip "PNG32:$file"
}

# Command links, 20 x 20.
draw "$out_b/361.png" 20 -fill '#2e9e44' -stroke '#1d6d2e' -draw 'polygon 18,8 70,40 18,72'
draw "$out_b/362.png" 20 -fill '#d23c3c' -stroke '#8c1f1f' -draw 'roundrectangle 12,12 68,68 8,8'
draw "$out_b/645.png" 20 -fill '#e02020' -stroke '#901010' -draw 'circle 40,40 40,10'
draw "$out_b/646.png" 20 -fill '#303030' -stroke '#101010' -draw 'circle 40,40 40,8' \
    -fill '#e0e0e0' -stroke none -draw 'rectangle 26,26 54,54'
draw "$out_b/644.png" 20 -fill '#e02020' -stroke '#901010' -draw 'circle 40,40 40,22' \
    -fill none -stroke '#e02020' -strokewidth 5 -draw 'arc 8,8 72,72 200,340'
# A film frame: the video source.
film=(-fill '#4a6fa5' -stroke '#2c4770' -draw 'roundrectangle 8,16 72,64 6,6'
    -fill white -stroke none -draw 'rectangle 14,20 20,26' -draw 'rectangle 30,20 36,26'
    -draw 'rectangle 46,20 52,26' -draw 'rectangle 62,20 68,26' -draw 'rectangle 14,54 20,60'
    -draw 'rectangle 30,54 36,60' -draw 'rectangle 46,54 52,60' -draw 'rectangle 62,54 68,60')
draw "$out_b/327.png" 20 "${film[@]}" -fill '#f3c43a' -stroke '#9b7a12' -strokewidth 3 -draw 'polygon 44,70 70,44 78,52 52,78 42,80'
draw "$out_b/328.png" 20 "${film[@]}" -fill '#2e9e44' -stroke none -draw 'rectangle 52,36 60,76' -draw 'rectangle 36,52 76,60'
draw "$out_b/544.png" 20 -fill white -stroke '#707070' -draw 'rectangle 6,6 58,74' \
    -stroke '#4a6fa5' -draw 'line 16,22 48,22' -draw 'line 16,40 48,40' -draw 'line 16,58 48,58' \
    -fill '#4a6fa5' -stroke '#2c4770' -draw 'polygon 50,30 76,44 50,58'
draw "$out_b/545.png" 20 -fill '#f0c050' -stroke '#a07820' -draw 'polygon 6,20 30,20 36,28 74,28 74,70 6,70' \
    -fill '#2e9e44' -stroke none -draw 'rectangle 46,36 54,64' -draw 'rectangle 36,46 64,54'
# Tracking: a winding path ending on the animal.
draw "$out_b/312.png" 20 -fill none -stroke '#4a6fa5' -strokewidth 5 -draw 'bezier 8,70 20,20 40,70 60,24' \
    -fill '#c05a28' -stroke '#7a3414' -strokewidth 3 -draw 'ellipse 62,22 12,9 0,360'
# Behaviours: a clipboard with ticks.
draw "$out_b/329.png" 20 -fill '#f7f2e0' -stroke '#8a7a50' -draw 'rectangle 14,10 66,74' \
    -fill '#8a7a50' -stroke none -draw 'rectangle 30,4 50,14' \
    -fill none -stroke '#2e9e44' -strokewidth 5 -draw 'polyline 22,32 28,38 38,26' -draw 'polyline 22,56 28,62 38,50' \
    -stroke '#707070' -draw 'line 44,32 58,32' -draw 'line 44,56 58,56'
draw "$out_b/389.png" 20 -fill '#4a6fa5' -stroke '#2c4770' -draw 'polygon 10,30 46,30 46,14 74,40 46,66 46,50 10,50'
draw "$out_b/629.png" 20 -fill '#e8e8e8' -stroke '#606060' -draw 'roundrectangle 4,22 76,62 6,6' \
    -fill '#606060' -stroke none -draw 'rectangle 12,30 20,38' -draw 'rectangle 26,30 34,38' \
    -draw 'rectangle 40,30 48,38' -draw 'rectangle 54,30 62,38' -draw 'rectangle 20,46 60,54'
# The analysed test's lower part: the points list (a table) and the heat map (warm spots on cold).
draw "$out_b/348.png" 20 -fill white -stroke '#505050' -draw 'rectangle 6,10 74,70' \
    -fill '#cfdcef' -stroke none -draw 'rectangle 8,12 72,26' -stroke '#505050' -strokewidth 3 \
    -draw 'line 6,26 74,26' -draw 'line 6,44 74,44' -draw 'line 30,10 30,70' -draw 'line 52,10 52,70'
draw "$out_b/634.png" 20 -fill '#1a2c8c' -stroke '#505050' -draw 'rectangle 6,10 74,70' -stroke none \
    -fill '#2ab0e0' -draw 'ellipse 30,46 20,18 0,360' -fill '#f0e040' -draw 'ellipse 30,46 11,10 0,360' \
    -fill '#d83020' -draw 'ellipse 30,46 5,5 0,360' -fill '#2ab0e0' -draw 'ellipse 58,26 12,10 0,360' \
    -fill '#f0e040' -draw 'ellipse 58,26 5,4 0,360'
# Notices.
draw "$out_b/357.png" 20 -fill '#f5c518' -stroke '#9b7a12' -draw 'polygon 40,6 76,72 4,72' \
    -fill '#303030' -stroke none -draw 'rectangle 36,26 44,52' -draw 'circle 40,62 40,57'
draw "$out_b/550.png" 20 -fill '#3b7dd8' -stroke '#22549b' -draw 'circle 40,40 40,6' \
    -fill white -stroke none -draw 'rectangle 35,34 45,64' -draw 'circle 40,22 40,16'
# The results page: refresh, recompute, the refresh message and the unavailable report.
draw "$out_b/314.png" 24 -fill none -stroke '#2e9e44' -strokewidth 9 -draw 'arc 12,12 68,68 300,210' \
    -fill '#2e9e44' -stroke none -draw 'polygon 50,6 72,20 50,34'
draw "$out_b/596.png" 24 -fill '#e8e8e8' -stroke '#606060' -draw 'roundrectangle 14,4 66,76 6,6' \
    -fill '#cfdcef' -stroke '#4a6fa5' -strokewidth 3 -draw 'rectangle 22,12 58,28' \
    -fill '#606060' -stroke none -draw 'rectangle 22,36 32,46' -draw 'rectangle 36,36 46,46' \
    -draw 'rectangle 50,36 58,46' -draw 'rectangle 22,52 32,62' -draw 'rectangle 36,52 46,62' \
    -fill '#d23c3c' -draw 'rectangle 50,52 58,68'
draw "$out_b/532.png" 40 -fill '#3b7dd8' -stroke '#22549b' -draw 'circle 40,40 40,6' \
    -fill white -stroke none -draw 'rectangle 35,34 45,64' -draw 'circle 40,22 40,16'
draw "$out_b/386.png" 40 -fill '#f5c518' -stroke '#9b7a12' -draw 'polygon 40,6 76,72 4,72' \
    -fill '#303030' -stroke none -draw 'rectangle 36,26 44,52' -draw 'circle 40,62 40,57'
draw "$out_b/663.png" 12 -fill '#3b7dd8' -stroke '#22549b' -draw 'circle 40,40 40,18'
draw "$out_b/672.png" 20 -fill '#f3c43a' -stroke '#9b7a12' -draw 'polygon 6,34 34,6 74,6 74,46 46,74' \
    -fill white -draw 'circle 58,22 58,15'
draw "$out_b/673.png" 20 -fill '#d0d0d0' -stroke '#808080' -draw 'polygon 6,34 34,6 74,6 74,46 46,74' \
    -fill white -draw 'circle 58,22 58,15' -stroke '#d23c3c' -strokewidth 6 -draw 'line 8,72 72,8'
# Try again: a round arrow.
draw "$out_b/533.png" 20 -fill none -stroke '#2e7d32' -strokewidth 8 -draw 'arc 10,10 70,70 300,230' \
    -fill '#2e7d32' -stroke none -draw 'polygon 52,4 74,22 48,32'
draw "$tmp/error.png" 80 -fill '#d23c3c' -stroke '#8c1f1f' -draw 'circle 40,40 40,6' \
    -stroke white -strokewidth 9 -draw 'line 27,27 53,53' -draw 'line 53,27 27,53'
convert "$tmp/error.png" -resize 20x20 -strip "PNG32:$out_b/41000.png"

# The home page's buttons, 32 x 32, and the recent list's experiment icon.
sheet=(-fill white -stroke '#707070' -strokewidth 4 -draw 'polygon 12,4 52,4 68,20 68,76 12,76'
    -fill '#d8d8d8' -draw 'polygon 52,4 52,20 68,20')
draw "$out_b/565.png" 32 "${sheet[@]}" -fill '#2e9e44' -stroke '#1d6d2e' -strokewidth 3 \
    -draw 'rectangle 46,38 58,78' -draw 'rectangle 32,52 72,64'
draw "$out_b/566.png" 32 "${sheet[@]}" -fill none -stroke '#d23c3c' -strokewidth 9 \
    -draw 'line 34,40 66,72' -draw 'line 66,40 34,72'
draw "$out_b/428.png" 32 -fill '#3b6db3' -stroke '#22467a' -strokewidth 4 -draw 'polygon 6,6 64,6 74,16 74,74 6,74' \
    -fill white -stroke none -draw 'rectangle 16,10 58,34' -fill '#c8d4e8' -draw 'rectangle 18,46 62,74' \
    -fill '#22467a' -draw 'rectangle 44,14 52,30'
draw "$out_b/313.png" 32 -fill none -stroke '#606060' -strokewidth 12 \
    -draw 'line 40,4 40,76' -draw 'line 4,40 76,40' -draw 'line 14,14 66,66' -draw 'line 66,14 14,66' \
    -fill '#8a8a8a' -stroke '#505050' -strokewidth 4 -draw 'circle 40,40 40,14' \
    -fill white -draw 'circle 40,40 40,30'
draw "$out_b/563.png" 32 -fill none -stroke '#d23c3c' -strokewidth 9 -draw 'arc 10,14 70,74 -50,230' \
    -draw 'line 40,6 40,40'
draw "$out_b/564.png" 32 -fill '#3b7dd8' -stroke '#22549b' -draw 'circle 40,40 40,4' \
    -fill white -stroke none -font DejaVu-Sans-Bold -pointsize 56 -gravity center -annotate +0+2 '?'
draw "$out_b/562.png" 32 -fill '#f0c050' -stroke '#a07820' -strokewidth 4 -draw 'polygon 4,18 28,18 34,26 76,26 76,70 4,70' \
    -fill '#4a6fa5' -stroke '#2c4770' -strokewidth 3 -draw 'ellipse 50,42 14,5 0,360' \
    -draw 'rectangle 36,42 64,60' -draw 'ellipse 50,60 14,5 0,180'

# A picture of a sheet of animals, 75 x 100, for the import page.
convert -size 300x400 xc:white -fill '#e9eef6' -stroke '#7a8aa0' -strokewidth 4 -draw 'rectangle 10,10 290,390' \
    -fill '#cfdcef' -draw 'rectangle 10,10 290,60' -stroke '#7a8aa0' -strokewidth 3 \
    -draw 'line 110,10 110,390' -draw 'line 200,10 200,390' \
    -draw 'line 10,110 290,110' -draw 'line 10,160 290,160' -draw 'line 10,210 290,210' \
    -draw 'line 10,260 290,260' -draw 'line 10,310 290,310' -draw 'line 10,360 290,360' \
    -resize 75x100 -strip "PNG32:$out_b/667.png"
# The panel picture: an arena seen from above with the animal and its track.
convert -size 320x240 xc:'#f4f4f4' -fill '#dcdcdc' -stroke '#707070' -strokewidth 6 -draw 'roundrectangle 20,20 300,220 30,30' \
    -fill none -stroke '#3b7dd8' -strokewidth 5 -draw 'bezier 60,180 100,40 200,200 250,70' \
    -fill '#c05a28' -stroke '#7a3414' -strokewidth 3 -draw 'ellipse 252,66 22,14 -30,330' \
    -resize 160x120 -strip "PNG32:$out_b/661.png"

# The tree pictures and status strip: fifteen frames of 16 x 15, as the test trees use them:
# 0 the experiment, 1 an animal, 2 a pending test, 3 an acquired test, 4 one whose video is
# missing, 5 an analysed test, 6 the protocols and animals groups, 7 the tests group and field
# choices, 8 a protocol, 9 an excluded test, 10 to 14 the current test in the states of 2, 3, 4, 5
# and 9 (the same picture on a yellow tile).
frame() {
    convert -size 64x60 xc:none -strokewidth 5 "$@" "PNG32:$tmp/big$n.png"
    convert "$tmp/big$n.png" -resize 16x15\! "PNG32:$tmp/f$n.png"
    n=$((n + 1))
}
current() {
    convert -size 64x60 xc:none -fill '#ffd86a' -stroke '#c88a00' -strokewidth 4 -draw 'roundrectangle 2,2 61,57 10,10' \
        \( "$tmp/big$1.png" -resize 52x49 \) -gravity center -composite -resize 16x15\! "PNG32:$tmp/f$n.png"
    n=$((n + 1))
}
n=0
# A database drum.
frame -fill '#6d8fc4' -stroke '#2c4770' -draw 'rectangle 10,12 54,48' -draw 'ellipse 32,48 22,8 0,180' \
    -fill '#9db8e2' -draw 'ellipse 32,12 22,8 0,360' -fill none -stroke '#2c4770' -strokewidth 3 \
    -draw 'ellipse 32,24 22,8 0,180' -draw 'ellipse 32,36 22,8 0,180'
# A mouse seen from the side: body, ear, eye and tail.
frame -fill none -stroke '#7a6a5a' -strokewidth 4 -draw 'bezier 8,44 2,30 14,26 16,36' \
    -fill '#b8a898' -stroke '#6a5a4a' -strokewidth 4 -draw 'ellipse 34,38 20,14 0,360' \
    -draw 'polygon 46,30 62,40 48,48' -fill '#e8b8b8' -draw 'circle 42,24 42,16' \
    -fill '#202020' -stroke none -draw 'circle 54,37 54,34'
frame -fill white -stroke '#707070' -draw 'circle 32,30 32,6' -fill none -stroke '#404040' -draw 'polyline 32,14 32,30 44,38'
frame -fill '#4a6fa5' -stroke '#2c4770' -draw 'roundrectangle 4,12 60,48 5,5' -fill white -stroke none \
    -draw 'rectangle 10,16 16,22' -draw 'rectangle 26,16 32,22' -draw 'rectangle 42,16 48,22' \
    -draw 'rectangle 10,38 16,44' -draw 'rectangle 26,38 32,44' -draw 'rectangle 42,38 48,44'
frame -fill '#a0a0a0' -stroke '#606060' -draw 'roundrectangle 4,12 60,48 5,5' -stroke '#d02020' -strokewidth 8 \
    -draw 'line 14,6 50,54' -draw 'line 50,6 14,54'
frame -fill '#2e9e44' -stroke '#1d6d2e' -draw 'circle 32,30 32,4' -fill none -stroke white -strokewidth 8 \
    -draw 'polyline 18,30 28,40 46,20'
# A folder, and a folder holding a film frame.
frame -fill '#f0c050' -stroke '#a07820' -draw 'polygon 4,12 24,12 30,20 60,20 60,54 4,54'
frame -fill '#f0c050' -stroke '#a07820' -draw 'polygon 4,12 24,12 30,20 60,20 60,54 4,54' \
    -fill '#4a6fa5' -stroke '#2c4770' -strokewidth 3 -draw 'rectangle 16,28 48,48' -fill white -stroke none \
    -draw 'rectangle 20,31 24,34' -draw 'rectangle 30,31 34,34' -draw 'rectangle 40,31 44,34' \
    -draw 'rectangle 20,42 24,45' -draw 'rectangle 30,42 34,45' -draw 'rectangle 40,42 44,45'
# A protocol: a sheet with its steps.
frame -fill white -stroke '#707070' -draw 'rectangle 12,4 52,56' -fill '#3b7dd8' -stroke none \
    -draw 'circle 20,16 20,12' -draw 'circle 20,30 20,26' -draw 'circle 20,44 20,40' \
    -stroke '#606060' -strokewidth 4 -draw 'line 28,16 46,16' -draw 'line 28,30 46,30' -draw 'line 28,44 46,44'
frame -fill '#b0b0b0' -stroke '#707070' -draw 'circle 32,30 32,4' -fill white -stroke none -draw 'rectangle 16,26 48,34'
for state in 2 3 4 5 9; do current "$state"; done
convert "$tmp"/f{0..14}.png +append -strip "PNG32:$out_b/175.png"

# The workspace toolbar: new protocol, new animal, new test, 16 x 16 each, with a green plus.
tool() { convert -size 64x64 xc:none -strokewidth 5 "$@" -fill '#2e9e44' -stroke '#1d6d2e' -strokewidth 3 \
    -draw 'polygon 40,28 50,28 50,38 60,38 60,48 50,48 50,58 40,58 40,48 30,48 30,38 40,38' \
    -resize 16x16\! "PNG32:$tmp/t$n.png"; n=$((n + 1)); }
n=0
tool -fill '#f7f2e0' -stroke '#8a7a50' -draw 'rectangle 6,6 44,58' -fill '#8a7a50' -stroke none -draw 'rectangle 16,2 34,10' \
    -fill none -stroke '#3b7dd8' -strokewidth 4 -draw 'circle 25,28 25,16'
tool -fill none -stroke '#7a3414' -strokewidth 4 -draw 'bezier 10,36 2,44 6,50 16,48' \
    -fill '#c05a28' -stroke '#7a3414' -strokewidth 4 -draw 'ellipse 24,28 14,10 0,360' -draw 'ellipse 38,18 9,7 0,360'
tool -fill white -stroke '#707070' -draw 'circle 26,26 26,4' -fill none -stroke '#404040' -draw 'polyline 26,12 26,26 36,32'
convert "$tmp"/t{0..2}.png +append -strip "PNG32:$out_b/169.png"

# The program's icon: the animal in its arena, at the sizes the markup asks for.
for size in 16 32 48 64; do
    convert -size 256x256 xc:none -fill '#3b7dd8' -stroke '#22549b' -strokewidth 10 -draw 'roundrectangle 12,12 244,244 40,40' \
        -fill '#f4f4f4' -stroke none -draw 'roundrectangle 40,40 216,216 24,24' \
        -fill none -stroke '#3b7dd8' -strokewidth 10 -draw 'bezier 64,196 90,70 170,200 180,96' \
        -fill '#c05a28' -stroke '#7a3414' -strokewidth 6 -draw 'ellipse 180,86 34,22 -60,300' \
        -fill '#7a3414' -stroke none -draw 'circle 196,62 196,56' \
        -resize "${size}x${size}" -strip "PNG32:$out_i/128_${size}.png"
done
cp "$out_i/128_32.png" "$out_i/128.png"

# The range slider, drawn pixel for pixel (no smoothing: its key colour, magenta, must not bleed
# into the edges) and the colour of the top-left pixel is the one left out. 383 the channel,
# 230 x 20, its groove on rows 0 to 8; 384 six bands of 7 rows
# whose colour at a column is the colour of the value under it (columns 3 to 226 run from the
# lowest value to the highest); 385 the thumb, 7 x 9.
convert -size 230x20 xc:magenta +antialias -fill '#e4e4e4' -stroke none -draw 'rectangle 0,0 229,8' \
    -fill '#8a8a8a' -draw 'rectangle 0,0 229,0' -draw 'rectangle 0,0 0,8' \
    -fill white -draw 'rectangle 0,8 229,8' -draw 'rectangle 229,1 229,8' \
    -fill '#a0a0a0' -draw 'rectangle 3,9 3,9' -draw 'rectangle 58,9 58,9' -draw 'rectangle 114,9 114,9' \
    -draw 'rectangle 170,9 170,9' -draw 'rectangle 226,9 226,9' -fill magenta -draw 'point 0,0' \
    -draw 'point 229,0' -draw 'point 0,8' -draw 'point 229,8' -strip "PNG24:$out_b/383.png"
convert -size 230x7 xc: -fx 'min(max((i-3)/223,0),1)' -colorspace sRGB -type TrueColor "$tmp/ramp.png"
convert "$tmp/ramp.png" -channel GB -evaluate set 0 +channel "$tmp/band0.png"
convert "$tmp/ramp.png" -channel RB -evaluate set 0 +channel "$tmp/band1.png"
convert "$tmp/ramp.png" -channel RG -evaluate set 0 +channel "$tmp/band2.png"
convert "$tmp/ramp.png" -channel R -fx '0.55+0.4*u' -channel G -fx '0.3+0.35*u' -channel B -evaluate set 8% \
    +channel "$tmp/band3.png"
convert "$tmp/ramp.png" \( -size 230x7 xc:white \) \( -size 230x7 xc:gray50 \) -combine -set colorspace HSL \
    -colorspace sRGB "$tmp/band4.png"
cp "$tmp/ramp.png" "$tmp/band5.png"
convert "$tmp"/band{0..5}.png -append -strip "PNG24:$out_b/384.png"
convert -size 7x9 xc:magenta +antialias -fill '#3f6296' -stroke none -draw 'polygon 3,0 6,3 6,8 0,8 0,3' \
    -fill '#7fa3d6' -draw 'rectangle 2,3 4,6' -strip "PNG24:$out_b/385.png"

# Up and Down of the grouping levels, 16 x 16.
draw "$out_b/518.png" 16 -fill '#4a6fa5' -stroke '#2c4770' -draw 'polygon 40,10 72,50 52,50 52,72 28,72 28,50 8,50'
draw "$out_b/519.png" 16 -fill '#4a6fa5' -stroke '#2c4770' -draw 'polygon 40,70 72,30 52,30 52,8 28,8 28,30 8,30'

# The grid's row icons, 15 of 16 x 16 side by side: check boxes (0-2), animal (6), test states
# (7 pending, 8 acquired, 9 video missing, 10 analysed, 14 excluded), open and closed group (11,
# 12), protocol (13). 3 to 5 are not used by the grid and stay empty.
g="$tmp/grid"
mkdir -p "$g"
box=(-fill white -stroke '#5a6a80' -strokewidth 5 -draw 'rectangle 10,10 70,70')
draw "$g/00.png" 16 "${box[@]}"
draw "$g/01.png" 16 "${box[@]}" -fill none -stroke '#1d6d2e' -strokewidth 9 -draw 'polyline 20,42 34,58 62,22'
draw "$g/02.png" 16 "${box[@]}" -fill '#4a6fa5' -stroke none -draw 'rectangle 24,24 56,56'
for i in 03 04 05; do convert -size 16x16 xc:none "PNG32:$g/$i.png"; done
draw "$g/06.png" 16 -fill '#b0a090' -stroke '#6d5f50' -draw 'ellipse 42,48 26,20 0,360' \
    -draw 'circle 22,22 22,10' -draw 'circle 60,22 60,10' -fill black -stroke none -draw 'circle 34,44 34,40' \
    -draw 'circle 50,44 50,40' -fill '#e07070' -draw 'circle 42,58 42,54'
draw "$g/07.png" 16 -fill white -stroke '#707070' -draw 'circle 40,40 40,8' \
    -stroke '#404040' -strokewidth 6 -draw 'line 40,40 40,18' -draw 'line 40,40 56,48'
film=(-fill '#4a6fa5' -stroke '#2c4770' -draw 'roundrectangle 6,16 74,64 6,6'
    -fill white -stroke none -draw 'rectangle 12,20 20,26' -draw 'rectangle 30,20 38,26'
    -draw 'rectangle 48,20 56,26' -draw 'rectangle 64,20 70,26' -draw 'rectangle 12,54 20,60'
    -draw 'rectangle 30,54 38,60' -draw 'rectangle 48,54 56,60' -draw 'rectangle 64,54 70,60')
draw "$g/08.png" 16 "${film[@]}"
draw "$g/09.png" 16 "${film[@]}" -stroke '#d02020' -strokewidth 10 -draw 'line 14,14 66,66' -draw 'line 66,14 14,66'
draw "$g/10.png" 16 -fill '#2e9e44' -stroke '#1d6d2e' -draw 'circle 40,40 40,6' \
    -fill none -stroke white -strokewidth 9 -draw 'polyline 22,42 36,56 60,26'
draw "$g/11.png" 16 -fill '#f0c050' -stroke '#a07820' -draw 'polygon 6,20 30,20 36,28 74,28 74,70 6,70' \
    -fill '#f8dc8a' -draw 'polygon 14,38 78,38 70,70 6,70'
draw "$g/12.png" 16 -fill '#f0c050' -stroke '#a07820' -draw 'polygon 6,20 30,20 36,28 74,28 74,70 6,70'
draw "$g/13.png" 16 -fill white -stroke '#707070' -draw 'rectangle 14,12 66,74' \
    -fill '#8c6a3a' -stroke '#5a4020' -draw 'rectangle 28,6 52,18' \
    -stroke '#4a6fa5' -draw 'line 24,34 56,34' -draw 'line 24,48 56,48' -draw 'line 24,62 46,62'
draw "$g/14.png" 16 -fill white -stroke '#d02020' -strokewidth 10 -draw 'circle 40,40 40,10' \
    -draw 'line 20,60 60,20'
convert "$g"/{00,01,02,03,04,05,06,07,08,09,10,11,12,13,14}.png +append -strip "PNG32:$out_b/405.png"

# The protocol editor's page icons, nine of 32 x 32 side by side: arenas, tracking, (unused),
# reports, stage, video source, informations, user fields, behaviours.
p="$tmp/prot"
mkdir -p "$p"
draw "$p/0.png" 32 -fill '#e8e8e8' -stroke '#404040' -draw 'circle 40,40 40,6' \
    -fill '#8fd18f' -stroke '#2e7d32' -draw 'rectangle 24,24 46,46'
draw "$p/1.png" 32 -fill none -stroke '#4a6fa5' -strokewidth 7 -draw 'bezier 8,66 24,10 48,70 70,16' \
    -fill '#c04040' -stroke '#802020' -strokewidth 4 -draw 'circle 70,16 70,8'
draw "$p/2.png" 32 -fill none -stroke none -draw 'point 0,0'
draw "$p/3.png" 32 -fill white -stroke '#707070' -draw 'rectangle 10,8 70,74' \
    -fill '#4a6fa5' -stroke none -draw 'rectangle 20,50 30,66' -draw 'rectangle 36,34 46,66' -draw 'rectangle 52,22 62,66'
draw "$p/4.png" 32 -fill '#f0c050' -stroke '#a07820' -draw 'roundrectangle 8,18 72,66 8,8' \
    -fill '#a07820' -stroke none -draw 'rectangle 20,30 60,36' -draw 'rectangle 20,44 50,50'
draw "$p/5.png" 32 "${film[@]}" -fill '#f0f0f0' -stroke none -draw 'polygon 32,30 52,40 32,50'
draw "$p/6.png" 32 -fill '#4a6fa5' -stroke '#2c4770' -draw 'circle 40,40 40,6' \
    -fill white -stroke none -draw 'rectangle 35,34 45,62' -draw 'circle 40,22 40,17'
draw "$p/7.png" 32 -fill white -stroke '#707070' -draw 'rectangle 8,10 72,70' \
    -stroke '#707070' -draw 'line 8,30 72,30' -draw 'line 8,50 72,50' -draw 'line 30,10 30,70'
draw "$p/8.png" 32 -fill '#8c6a3a' -stroke '#5a4020' -draw 'ellipse 40,48 24,16 0,360' \
    -draw 'circle 64,30 64,20' -fill none -stroke '#5a4020' -strokewidth 5 -draw 'line 16,48 4,62'
convert "$p"/{0,1,2,3,4,5,6,7,8}.png +append -strip "PNG32:$out_b/388.png"
# The camera and the stored image (the editor's toggle), the stored image shown.
draw "$out_b/600.png" 20 -fill '#505050' -stroke '#202020' -draw 'roundrectangle 6,22 60,62 6,6' \
    -draw 'polygon 60,34 76,24 76,60 60,50' -fill '#a0c0ff' -stroke none -draw 'circle 30,42 30,32'
draw "$out_b/601.png" 20 -fill white -stroke '#707070' -draw 'rectangle 6,12 74,68' \
    -fill '#8fd18f' -stroke none -draw 'polygon 10,64 32,36 48,54 58,44 70,64' \
    -fill '#f3c43a' -draw 'circle 58,26 58,20'
draw "$out_b/573.png" 20 -fill white -stroke '#707070' -draw 'rectangle 6,12 74,68' \
    -fill '#8fd18f' -stroke none -draw 'polygon 10,64 32,36 48,54 58,44 70,64' \
    -fill '#d0a020' -stroke '#806010' -strokewidth 4 -draw 'rectangle 46,44 72,70' \
    -fill none -draw 'arc 50,30 68,54 180,360'

# The zones page's buttons and the combined-zone list's, 20 x 20.
draw "$out_b/338.png" 20 -fill white -stroke '#303030' -strokewidth 5 -draw 'polygon 22,8 22,66 36,52 48,74 58,68 46,48 64,46'
# The flow page's tools: a clock (an event) and a flash (an action), each with a plus.
plus=(-fill '#2e9e44' -stroke none -draw 'rectangle 57,42 65,78' -draw 'rectangle 43,56 79,64')
draw "$out_b/456.png" 20 -fill white -stroke '#2c55a0' -draw 'circle 32,34 32,8' -draw 'line 32,34 32,16' \
    -draw 'line 32,34 46,40' "${plus[@]}"
draw "$out_b/459.png" 20 -fill '#f0a020' -stroke '#9b6a12' -strokewidth 4 \
    -draw 'polygon 38,4 12,44 30,44 20,76 54,30 36,30 48,4' "${plus[@]}"
draw "$out_b/321.png" 20 -fill '#cfdcef' -stroke '#2c4770' -draw 'rectangle 8,16 72,64'
draw "$out_b/336.png" 20 -fill '#cfdcef' -stroke '#2c4770' -draw 'ellipse 40,40 32,24 0,360'
draw "$out_b/340.png" 20 -fill '#cfdcef' -stroke '#2c4770' -draw 'polygon 10,24 44,8 72,36 56,72 18,62'
draw "$out_b/350.png" 20 -fill white -stroke '#2e7d32' -draw 'rectangle 8,8 72,72' \
    -stroke '#2e7d32' -strokewidth 4 -draw 'line 8,40 40,8' -draw 'line 8,72 72,8' -draw 'line 40,72 72,40'
draw "$out_b/44701.png" 20 -fill none -stroke '#d23c3c' -strokewidth 12 -draw 'line 16,16 64,64' -draw 'line 64,16 16,64'
draw "$out_b/410.png" 20 -fill '#e8e8e8' -stroke '#505050' -draw 'rectangle 6,6 48,48' \
    -fill '#cfdcef' -stroke '#2c4770' -draw 'rectangle 30,30 74,74'
draw "$out_b/44700.png" 20 -fill '#cfdcef' -stroke '#2c4770' -draw 'rectangle 6,14 56,64' \
    -fill '#f3c43a' -stroke '#9b7a12' -strokewidth 4 -draw 'polygon 36,62 66,18 76,26 46,70 32,76'
draw "$out_b/524.png" 20 -fill '#8fb3e0' -stroke '#2c4770' -draw 'circle 30,40 30,12' \
    -fill '#9ed3a8' -stroke '#1d6d2e' -draw 'circle 52,40 52,12'
draw "$out_b/650.png" 20 -fill '#cfdcef' -stroke '#2c4770' -draw 'rectangle 20,20 60,60' \
    -fill none -stroke '#e07020' -strokewidth 6 -draw 'arc 6,6 74,74 200,330' \
    -fill '#e07020' -stroke none -draw 'polygon 62,4 78,22 56,24'
draw "$out_b/615.png" 20 -fill none -stroke '#2c4770' -strokewidth 9 -draw 'arc 16,20 72,72 180,360' \
    -fill '#2c4770' -stroke none -draw 'polygon 2,44 30,44 16,64'
draw "$out_b/616.png" 20 -fill none -stroke '#2c4770' -strokewidth 9 -draw 'arc 8,20 64,72 180,360' \
    -fill '#2c4770' -stroke none -draw 'polygon 50,44 78,44 64,64'
draw "$out_b/468.png" 20 -fill white -stroke '#505050' -draw 'rectangle 10,10 70,70' \
    -fill none -stroke '#2e9e44' -strokewidth 10 -draw 'polyline 22,40 36,56 60,24'
draw "$out_b/469.png" 20 -fill white -stroke '#505050' -draw 'rectangle 10,10 70,70'
draw "$out_b/44702.png" 20 -fill '#cfdcef' -stroke '#2c4770' -draw 'rectangle 6,10 56,56' \
    -fill '#2e9e44' -stroke none -draw 'rectangle 52,36 60,76' -draw 'rectangle 36,52 76,60'

# The trials panes: a pane moved earlier or later (16 x 16), the animals waiting their turn
# (48 x 48), and the stage's trials picture (244 x 152).
draw "$out_b/368.png" 16 -fill '#4a6fa5' -stroke '#2c4770' -draw 'polygon 38,10 8,40 38,70' \
    -draw 'polygon 72,10 42,40 72,70'
draw "$out_b/370.png" 16 -fill '#4a6fa5' -stroke '#2c4770' -draw 'polygon 42,10 72,40 42,70' \
    -draw 'polygon 8,10 38,40 8,70'
convert -size 192x192 xc:none -strokewidth 4 \
    -fill '#e8eef7' -stroke '#2c4770' -draw 'roundrectangle 8,100 184,184 10,10' \
    -fill '#b0a090' -stroke '#6d5f50' -draw 'ellipse 50,60 26,16 0,360' -draw 'circle 74,48 82,48' \
    -fill '#d0c8b8' -draw 'ellipse 110,70 22,14 0,360' -draw 'circle 130,60 137,60' \
    -fill '#8a7a6a' -draw 'ellipse 150,140 20,12 0,360' -draw 'circle 168,130 174,130' \
    -fill none -stroke '#2e9e44' -strokewidth 6 -draw 'bezier 60,86 80,120 110,110 134,132' \
    -fill '#2e9e44' -stroke none -draw 'polygon 124,136 142,138 136,120' \
    -resize 48x48 -strip "PNG32:$out_b/515.png"
convert -size 976x608 xc:none -strokewidth 6 \
    -fill white -stroke '#707070' -draw 'roundrectangle 8,8 968,600 24,24' \
    -fill '#cfdcef' -stroke '#2c4770' -draw 'roundrectangle 60,80 300,520 16,16' \
    -draw 'roundrectangle 368,80 608,520 16,16' -draw 'roundrectangle 676,80 916,520 16,16' \
    -fill '#4a6fa5' -stroke none -draw 'rectangle 100,140 260,180' -draw 'rectangle 100,240 260,280' \
    -draw 'rectangle 100,340 260,380' -draw 'rectangle 408,140 568,180' -draw 'rectangle 408,240 568,280' \
    -draw 'rectangle 716,140 876,180' -draw 'rectangle 716,240 876,280' -draw 'rectangle 716,340 876,380' \
    -draw 'rectangle 716,440 876,480' \
    -fill '#e07020' -draw 'polygon 316,280 352,300 316,320' -draw 'polygon 624,280 660,300 624,320' \
    -resize 244x152 -strip "PNG32:$out_b/684.png"
# The picture's tooltip icon, 20 x 20: a crosshair over a frame.
draw "$out_b/453.png" 20 -fill '#4a6fa5' -stroke '#2c4770' -draw 'roundrectangle 6,14 74,66 6,6' \
    -fill none -stroke white -draw 'circle 40,40 40,24' -draw 'line 40,12 40,68' -draw 'line 12,40 68,40'

# The picture's cursors, 32 x 32 drawn on 128 x 128; their hot spots are in PictCursors.cpp.
cursor() {
    local file=$1
    shift
    convert -size 128x128 xc:none "$@" -resize 32x32 -strip "PNG32:$file"
}
# 318, picking a grey level or a colour: a pipette whose tip is the hot spot.
cursor "$out_i/318_32.png" -stroke black -strokewidth 6 -fill white -draw 'polygon 6,122 10,104 62,52 76,66 24,118' \
    -fill '#3b7dd8' -draw 'polygon 62,52 76,66 82,60 68,46' \
    -fill '#303030' -draw 'roundrectangle 70,30 98,58 6,6' -draw 'polygon 84,44 104,24 108,12 116,20 104,24' \
    -draw 'circle 106,22 120,22'
# 498, turning the arena: two arrows round the centre.
cursor "$out_i/498_32.png" -fill none -stroke white -strokewidth 22 -draw 'arc 24,24 104,104 200,340' \
    -draw 'arc 24,24 104,104 20,160' -stroke black -strokewidth 12 -draw 'arc 24,24 104,104 200,340' \
    -draw 'arc 24,24 104,104 20,160' -strokewidth 4 -fill black -draw 'polygon 96,20 116,52 84,52' \
    -draw 'polygon 32,108 12,76 44,76' -stroke white -draw 'circle 64,64 64,56'
# 552 and 553, a vertex added to or taken from a polygon: the arrow with a plus or a minus.
arrow=(-fill white -stroke black -strokewidth 6 -draw 'polygon 4,4 4,92 26,72 42,108 58,100 42,66 72,66')
cursor "$out_i/552_32.png" "${arrow[@]}" -fill '#2e9e44' -stroke '#1d6d2e' -strokewidth 4 -draw 'circle 96,96 124,96' \
    -fill white -stroke none -draw 'rectangle 92,78 100,114' -draw 'rectangle 78,92 114,100'
cursor "$out_i/553_32.png" "${arrow[@]}" -fill '#d23c3c' -stroke '#8c1f1f' -strokewidth 4 -draw 'circle 96,96 124,96' \
    -fill white -stroke none -draw 'rectangle 78,92 114,100'
# The arena and movable-zone adjustment: the pane's link, then the pages' image buttons (to the
# drawn position, to the drawn size, no turn, delete a saved position).
arrows=(-fill '#2c4770' -stroke none -draw 'polygon 40,2 52,16 28,16' -draw 'polygon 40,78 52,64 28,64'
    -draw 'polygon 2,40 16,28 16,52' -draw 'polygon 78,40 64,28 64,52' -draw 'rectangle 36,14 44,66'
    -draw 'rectangle 14,36 66,44')
draw "$out_b/444.png" 20 "${arrows[@]}"
draw "$out_b/48400.png" 20 -fill none -stroke '#909090' -strokewidth 4 -draw 'rectangle 34,34 74,74' \
    -fill '#cfdcef' -stroke '#2c4770' -strokewidth 5 -draw 'rectangle 6,6 40,40' \
    -stroke '#2e9e44' -strokewidth 6 -draw 'line 44,44 64,64' -fill '#2e9e44' -stroke none -draw 'polygon 70,70 50,68 68,50'
draw "$out_b/48401.png" 20 -fill none -stroke '#909090' -strokewidth 4 -draw 'rectangle 6,6 74,74' \
    -fill '#cfdcef' -stroke '#2c4770' -strokewidth 5 -draw 'rectangle 22,22 52,52' \
    -stroke '#2e9e44' -strokewidth 6 -draw 'line 54,54 66,66' -fill '#2e9e44' -stroke none -draw 'polygon 74,74 54,72 72,54'
draw "$out_b/48402.png" 20 -fill none -stroke '#909090' -strokewidth 4 -draw 'polygon 40,6 74,40 40,74 6,40' \
    -fill '#cfdcef' -stroke '#2c4770' -strokewidth 5 -draw 'rectangle 14,24 66,56'
draw "$out_b/48403.png" 20 -fill none -stroke '#d23c3c' -strokewidth 12 -draw 'line 14,14 66,66' -draw 'line 66,14 14,66'
