#!/bin/sh
# Writes a seed corpus for the asset fuzz targets into DIR (made if missing): small pictures
# of every format and short sounds, made with the tools the tests use.
#   assets/fuzz/make_seeds.sh DIR
set -eu
dir=${1:?usage: make_seeds.sh DIR}
mkdir -p "$dir"
src="$dir/src.png"
convert -size 19x11 gradient:red-blue -alpha set -channel A -fx "i/w" +channel "$src"
convert "$src" -quality 85 "$dir/a.jpg"
convert "$src" -alpha off -type TrueColor BMP3:"$dir/rgb24.bmp"
convert "$src" BMP:"$dir/argb32.bmp"
convert "$src" -alpha off -colors 40 -compress RLE BMP3:"$dir/rle8.bmp"
convert "$src" -alpha off -define bmp:subtype=RGB565 BMP:"$dir/rgb565.bmp"
convert "$src" -type TrueColorAlpha -compress RLE -set comment id TGA:"$dir/rle32.tga"
convert "$src" -alpha off -type TrueColor -compress None TGA:"$dir/raw24.tga"
convert "$src" -define dds:compression=dxt1 DDS:"$dir/dxt1.dds"
convert "$src" -define dds:compression=dxt5 DDS:"$dir/dxt5.dds"
cwebp -quiet -q 70 "$src" -o "$dir/lossy.webp"
cwebp -quiet -lossless "$src" -o "$dir/lossless.webp"
# A KTX 1.1 file: identifier, little-endian header (GL_RGBA, 2 x 2, one level), one level.
printf '\253KTX 11\273\r\n\032\n\001\002\003\004' > "$dir/rgba.ktx"
printf '\000\000\000\000\000\000\000\000\000\000\000\000\010\031\000\000\010\031\000\000' >> "$dir/rgba.ktx"
printf '\002\000\000\000\002\000\000\000\000\000\000\000\000\000\000\000\001\000\000\000' >> "$dir/rgba.ktx"
printf '\001\000\000\000\000\000\000\000\020\000\000\000' >> "$dir/rgba.ktx"
printf '\377\000\000\377\000\377\000\377\000\000\377\377\377\377\377\377' >> "$dir/rgba.ktx"
sox -n -r 8000 -c 1 -b 16 "$dir/a.wav" synth 0.1 sine 440
sox "$dir/a.wav" "$dir/a.aiff"
sox "$dir/a.wav" "$dir/a.ogg"
ffmpeg -loglevel error -y -i "$dir/a.wav" -c:a libmp3lame "$dir/a.mp3"
