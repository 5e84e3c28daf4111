#!/bin/sh
# Makes the demo's WebP picture, its Ogg Vorbis sounds and its video with the usual tools
# (cwebp, sox, ffmpeg): sky.webp from sky.png, theme.ogg from a plucked note, screen.mp4 (a
# narrow magenta strip over a quiet tone, H.264 and AAC in MP4).
# Run it after changing any of them.
set -eu
here=$(dirname "$0")
cwebp -quiet -lossless "$here/sky.png" -o "$here/sky.webp"
sox -n -r 16000 -c 1 -C -1 "$here/theme.ogg" \
  synth 2 pluck C4 fade 0 2 0.8 gain -12
ffmpeg -loglevel error -y \
  -f lavfi -i "color=c=0xff00ff:s=32x512:r=15:d=6" \
  -f lavfi -i "sine=f=440:d=6:sample_rate=22050,volume=0.2" \
  -c:v libx264 -preset veryslow -crf 30 -pix_fmt yuv420p -c:a aac -b:a 24k -ac 1 -shortest \
  -movflags +faststart -map_metadata -1 -fflags +bitexact "$here/screen.mp4"
# The drama's voice line, chime and wind (content/drama reads them from here too).
sox -n -r 16000 -c 1 -C -1 "$here/voice.ogg" \
  synth 0.8 sine 300:420 tremolo 6 60 fade 0.05 0.8 0.2 gain -10
sox -n -r 16000 -c 1 -C -1 "$here/chime.ogg" \
  synth 0.8 pluck E5 fade 0 0.8 0.6 gain -10
sox -n -r 16000 -c 1 -C -1 "$here/wind.ogg" \
  synth 2 brownnoise fade 0.3 2 0.3 gain -22
