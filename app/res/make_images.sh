#!/bin/sh
# Draws the application icon (kelvo.ico) and the dialog banner (banner.bmp)
# with ImageMagick. Run from anywhere; the results are committed beside it.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

navy='#163a63'
teal='#1f8a9c'
accent='#f29a2e'

# One icon picture at 256 px: a rounded tile with a white toolpath running
# into an orange cutter tip. $2 = number of passes (fewer for small sizes),
# $3 = stroke width.
icon() {
  out=$1 passes=$2 stroke=$3
  path="M 64,70"
  step=$(( 116 / (passes - 1) ))
  i=0
  while [ $i -lt "$passes" ]; do
    y=$(( 70 + i * step ))
    if [ $(( i % 2 )) -eq 0 ]; then x=192; else x=64; fi
    [ $i -gt 0 ] && path="$path L $(( x == 192 ? 64 : 192 )),$y"
    path="$path L $x,$y"
    i=$(( i + 1 ))
  done
  end_x=$x end_y=$y
  # -alpha set: the gradient has no alpha channel of its own, and without one
  # the rounded mask below would leave the corners opaque black.
  convert -size 256x256 -define gradient:angle=135 "gradient:$teal-$navy" -alpha set \
    \( -size 256x256 xc:none -fill white -draw "roundrectangle 8,8 247,247 52,52" \) \
    -compose DstIn -composite \
    -fill none -stroke white -strokewidth "$stroke" -draw "stroke-linecap round stroke-linejoin round path '$path'" \
    -stroke none -fill "$accent" -draw "circle $end_x,$end_y $(( end_x + stroke + 6 )),$end_y" \
    "$out"
}

icon "$tmp/detailed.png" 4 16
icon "$tmp/simple.png" 3 30
convert "$tmp/simple.png" -resize 16x16 "$tmp/16.png"
convert "$tmp/simple.png" -resize 32x32 "$tmp/32.png"
convert "$tmp/detailed.png" -resize 48x48 "$tmp/48.png"
convert "$tmp/16.png" "$tmp/32.png" "$tmp/48.png" "$tmp/detailed.png" kelvo.ico

# The banner: a calm navy band with the mark and the product name on the left
# and a thin orange rule along the bottom. It is wider than any dialog will be
# (the static control takes the picture's size) and plain towards the right,
# so it looks the same at every width.
width=1600 height=30
convert -size ${width}x$((height - 2)) "gradient:#1d4a7c-$navy" \
  \( -size ${width}x2 "xc:$accent" \) -append \
  \( "$tmp/simple.png" -resize 20x20 \) -geometry +8+4 -composite \
  -font DejaVu-Sans-Bold -pointsize 13 -fill white -annotate +36+19 'Torvix' \
  -font DejaVu-Sans -pointsize 12 -fill '#c9dcef' -annotate +95+19 'APT  →  VANTREL' \
  -type TrueColor BMP3:banner.bmp
