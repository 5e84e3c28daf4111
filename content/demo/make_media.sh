#!/bin/sh
# Makes the demo's WebP picture and its Ogg Vorbis music with the usual tools (cwebp, sox):
# sky.webp from sky.png, theme.ogg from a plucked note. Run it after changing either.
set -eu
here=$(dirname "$0")
cwebp -quiet -lossless "$here/sky.png" -o "$here/sky.webp"
sox -n -r 16000 -c 1 -C -1 "$here/theme.ogg" \
  synth 2 pluck C4 fade 0 2 0.8 gain -12
