#!/bin/sh
# Makes the demo's WebP picture and its Ogg Vorbis sounds with the usual tools (cwebp, sox):
# sky.webp from sky.png, theme.ogg from a plucked note. Run it after changing any of them.
# (The videos are made at build time, see content/CMakeLists.txt.)
set -eu
here=$(dirname "$0")
cwebp -quiet -lossless "$here/sky.png" -o "$here/sky.webp"
sox -n -r 16000 -c 1 -C -1 "$here/theme.ogg" \
  synth 2 pluck C4 fade 0 2 0.8 gain -12
# The drama's voice line, chime and wind (content/drama reads them from here too).
sox -n -r 16000 -c 1 -C -1 "$here/voice.ogg" \
  synth 0.8 sine 300:420 tremolo 6 60 fade 0.05 0.8 0.2 gain -10
sox -n -r 16000 -c 1 -C -1 "$here/chime.ogg" \
  synth 0.8 pluck E5 fade 0 0.8 0.6 gain -10
sox -n -r 16000 -c 1 -C -1 "$here/wind.ogg" \
  synth 2 brownnoise fade 0.3 2 0.3 gain -22
