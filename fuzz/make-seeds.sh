#!/bin/sh
# Writes the seed corpora in fuzz/corpus/ with ImageMagick (and icotool): small files of every variant each
# reader handles, and ImageMagick's own decoding of those Qt cannot read. Run once when a reader learns a
# new variant; the fuzzers and the tests need only the files.
set -eu
cd "$(dirname "$0")"
out=corpus
rm -rf "$out"
mkdir -p "$out/png" "$out/jpeg" "$out/tiff" "$out/jpeg2000" "$out/bmp" "$out/tga" "$out/ico"

src="rose: -resize 13x9!"
# A translucent variant: alpha falling off from left to right.
alpha="( +clone -alpha extract -fx i/w ) -alpha off -compose copy_opacity -composite"
# No date chunks, so that the files come out the same on every run.
im() { convert -define png:exclude-chunk=date,time "$@"; }

# PNG: colour types and depths, palettes with tRNS, interlacing.
im $src -depth 8 "PNG24:$out/png/rgb8.png"
im $src $alpha -depth 8 "PNG32:$out/png/rgba8.png"
im $src $alpha -depth 16 "$out/png/rgba16.png"
im $src -colorspace gray -depth 1 "$out/png/grey1.png"
im $src -colorspace gray -depth 16 "$out/png/grey16.png"
im $src $alpha -colorspace gray "PNG32:$out/png/greyalpha.png"
im $src -colors 16 "PNG8:$out/png/palette.png"
im $src $alpha -colors 16 "PNG8:$out/png/palette-trns.png"
im $src -interlace PNG "$out/png/adam7.png"

# JPEG: baseline, progressive, grey, 4:2:0, CMYK (Adobe-inverted as ImageMagick writes it).
im $src -quality 90 "$out/jpeg/baseline.jpg"
im $src -interlace JPEG "$out/jpeg/progressive.jpg"
im $src -colorspace gray "$out/jpeg/grey.jpg"
im $src -sampling-factor 2x2 "$out/jpeg/420.jpg"
im $src -colorspace cmyk "$out/jpeg/cmyk.jpg"

# TIFF: compressions, tiles, planes, depths, palette, alpha.
im $src -compress none "$out/tiff/none.tif"
im $src -compress lzw "$out/tiff/lzw.tif"
im $src -compress zip "$out/tiff/deflate.tif"
im $src -compress rle "$out/tiff/packbits.tif"
im $src -compress jpeg "$out/tiff/jpeg.tif"
im $src -define tiff:tile-geometry=16x16 "$out/tiff/tiled.tif"
im $src -interlace plane "$out/tiff/planar.tif"
im $src -depth 16 "$out/tiff/rgb16.tif"
im $src -colors 16 "$out/tiff/palette.tif"
im $src $alpha "$out/tiff/rgba-unassociated.tif"
im $src $alpha -define tiff:alpha=associated "$out/tiff/rgba-associated.tif"
im $src -colorspace gray -depth 1 "$out/tiff/bilevel.tif"
im $src -colorspace cmyk "$out/tiff/cmyk.tif"

# JPEG 2000: JP2 and raw codestreams, grey and alpha.
im $src "$out/jpeg2000/rgb.jp2"
im $src "$out/jpeg2000/rgb.j2k"
im $src -colorspace gray "$out/jpeg2000/grey.jp2"
im $src $alpha "$out/jpeg2000/rgba.jp2"

# BMP: OS/2 and Windows headers, palettes, RLE, 16-bit fields, 32-bit alpha.
im $src -colors 2 -type palette "BMP3:$out/bmp/indexed1.bmp"
im $src -colors 16 -type palette "BMP3:$out/bmp/indexed4.bmp"
im $src -colors 200 -type palette "BMP3:$out/bmp/indexed8.bmp"
im $src -colors 200 -type palette -compress rle "BMP3:$out/bmp/rle8.bmp"
im $src -colors 16 -type palette -compress rle "BMP3:$out/bmp/rle4.bmp"
im $src "BMP2:$out/bmp/os2.bmp"
im $src "BMP3:$out/bmp/rgb24.bmp"
im $src -define bmp:subtype=RGB565 "$out/bmp/rgb565.bmp"
im $src -define bmp:subtype=ARGB1555 $alpha "$out/bmp/argb1555.bmp"
im $src $alpha "BMP:$out/bmp/argb32-v5.bmp"
im $src $alpha "BMP3:$out/bmp/bgra32.bmp"

# TGA: raw and RLE true colour, colour-mapped, grey, top-left origin.
im $src "$out/tga/rgb24.tga"
im $src $alpha "$out/tga/rgba32.tga"
im $src -compress rle "$out/tga/rle24.tga"
im $src $alpha -compress rle "$out/tga/rle32.tga"
im $src -colors 16 -type palette "$out/tga/mapped.tga"
im $src -colors 16 -type palette -compress rle "$out/tga/rle-mapped.tga"
im $src -colorspace gray "$out/tga/grey.tga"
im $src -orient TopLeft "$out/tga/top-left.tga"

# ICO: several sizes and depths in one file, a PNG entry, a cursor. icotool picks the depth each PNG needs.
im $src $alpha -resize 16x16! \( +clone -resize 8x8! \) "$out/ico/two-sizes.ico"
im $src -resize 8x8! -colors 2 "PNG8:/tmp/tessarine-seed-1.png"
im $src -resize 8x8! -colors 16 "PNG8:/tmp/tessarine-seed-4.png"
im $src -resize 8x8! -colors 200 "PNG8:/tmp/tessarine-seed-8.png"
icotool -c -o "$out/ico/indexed.ico" /tmp/tessarine-seed-1.png /tmp/tessarine-seed-4.png /tmp/tessarine-seed-8.png
im -size 256x256 xc:orange -alpha set -channel A -evaluate set 50% +channel "PNG32:/tmp/tessarine-seed-256.png"
icotool -c -o "$out/ico/png-entry.ico" -r /tmp/tessarine-seed-256.png
icotool -c --cursor -X 2 -Y 3 -o "$out/ico/cursor.cur" /tmp/tessarine-seed-4.png
rm -f /tmp/tessarine-seed-*.png

# What ImageMagick makes of the seeds Qt cannot read (TGA, JPEG 2000, tiled TIFF), as 8-bit RGBA PNGs
# turned as the file says (ImageMagick keeps TGA rows in file order and only notes the orientation),
# for tests/imaging/reference_test.cpp.
ref=../tests/data/imaging/reference
rm -rf "$ref"
mkdir -p "$ref"
for f in "$out"/tga/* "$out"/jpeg2000/* "$out"/tiff/tiled.tif; do
    im "$f" -auto-orient -depth 8 "PNG32:$ref/$(basename "$f").png"
done

# Forged files that cost far more than their content if a reader lets them.
python3 make-hostile-seeds.py "$out"

ls "$out"/* | wc -l
