#!/bin/sh
# Makes the app's packaged pictures with the usual tools (ImageMagick, cwebp): ui/lantern.webp,
# the loading screen's lantern, 160 x 160 with a transparent background.
# Run it after changing the drawing.
set -eu
here=$(dirname "$0")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 160x160 xc:none \
  -fill 'rgba(255,190,90,0.35)' -draw 'circle 80,86 80,20' \
  -fill 'rgba(255,200,110,0.45)' -draw 'circle 80,86 80,38' \
  -stroke '#4a2e2a' -strokewidth 5 -fill none -draw 'arc 62,8 98,44 180,360' \
  -stroke none -fill '#4a2e2a' -draw 'roundrectangle 54,24 106,40 5,5' \
  -fill '#f08a2c' -draw 'roundrectangle 48,38 112,132 18,18' \
  -fill '#ffd36e' -draw 'roundrectangle 62,50 98,120 12,12' \
  -stroke '#c8641e' -strokewidth 3 -draw 'line 80,40 80,130' -draw 'line 64,40 64,130' -draw 'line 96,40 96,130' \
  -stroke none -fill '#4a2e2a' -draw 'roundrectangle 54,128 106,144 5,5' \
  "$tmp/lantern.png"
cwebp -quiet -lossless "$tmp/lantern.png" -o "$here/ui/lantern.webp"
