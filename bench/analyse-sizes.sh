#!/bin/sh
# Runs bench_analyse on the first FRAMES frames of the open-field video at 640x480 and on copies of
# them scaled to 1280x720 and 1920x1080 (made once with ffmpeg into the build folder), with the real
# video's set-up.
#
#   bench/analyse-sizes.sh [BUILD] [ROUNDS] [FRAMES]
#
# BUILD: the build folder (./build); ROUNDS: interleaved rounds per size (9); FRAMES: 3000 (the whole
# video has 10,000). Each size prints the plain decode-only rate and, as ratios to it, the frame
# source only, the engine only, the analysis and the analysis with head detection. Tracks go to
# BUILD/bench/open-field-WIDTHxHEIGHT.csv and .head.csv.
set -eu
build=${1:-build}
rounds=${2:-9}
frames=${3:-3000}
here=$(dirname "$0")
# Beside the source tree, or in the shared folder of the checkouts.
video=$here/../../shared/data/open-field-mouse.mp4
[ -f "$video" ] || video=/work/shared/data/open-field-mouse.mp4
if [ ! -f "$video" ]; then
    echo "open-field-mouse.mp4 not found" >&2
    exit 1
fi
# Difference mode, fixed threshold 50, no size filter.
params='5|4|0|255|90|127|50|0|179|0|255|0|255|50|-1||0|1|0|0|10|30|1'
mkdir -p "$build/bench"
for size in 640x480 1280x720 1920x1080; do
    w=${size%x*}
    h=${size#*x}
    input=$build/bench/open-field-$size-$frames.mp4
    if [ ! -f "$input" ]; then
        if [ "$size" = 640x480 ]; then
            # The original stream, cut: the same frames as the whole video's first ones.
            ffmpeg -loglevel error -y -i "$video" -frames:v "$frames" -c copy "$input"
        else
            ffmpeg -loglevel error -y -i "$video" -frames:v "$frames" -vf "scale=$w:$h" -c:v libx264 \
                -preset fast -crf 20 -pix_fmt yuv420p "$input"
        fi
    fi
    # The arena 93,20,523,450 of the 640x480 frame and the ruler of 0.25 mm per pixel, scaled.
    arena=$((93 * w / 640)),$((20 * h / 480)),$((523 * w / 640)),$((450 * h / 480))
    scale=$(awk "BEGIN { print 0.25 * 640 / $w }")
    "$build/bin/bench_analyse" "$input" "$params" "$arena" "$build/bench/open-field-$size" --ellipse \
        --scale "$scale" --rounds "$rounds"
done
