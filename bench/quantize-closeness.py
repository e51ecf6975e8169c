#!/usr/bin/python3
"""How close tessarine's 8- and 4-bit icon entries come to the 32-bit frame, against ImageMagick's.

For a photo (ImageMagick's built-in rose) and a flat logo (the program's own icon) at 16, 32 and 48 pixels,
writes each frame with `tessarine-cli --depths 8` and `--depths 4`, reads the entry back with Pillow, and
quantizes the same frame with ImageMagick's `-colors 256` and `-colors 16`. Both are seen as an icon entry
is: pixels of alpha 128 and up opaque, the rest transparent. Prints the PSNR (dB) of each against the 32-bit
frame, composited on a white and on a black ground; higher is closer.
Needs Debian's python3-pil and imagemagick (scripts/install-deps bench).
Usage: bench/quantize-closeness.py path/to/tessarine-cli
"""
import math
import os
import subprocess
import sys
import tempfile

from PIL import Image

SIZES = [16, 32, 48]
DEPTHS = [(8, 256), (4, 16)]
HERE = os.path.dirname(os.path.abspath(__file__))


def as_entry(image):
    """The picture as an icon entry shows it: alpha 128 and up opaque, the rest transparent."""
    rgba = image.convert("RGBA")
    alpha = rgba.getchannel("A").point(lambda a: 255 if a >= 128 else 0)
    rgba.putalpha(alpha)
    return rgba


def on_ground(image, ground):
    back = Image.new("RGBA", image.size, ground + (255,))
    return Image.alpha_composite(back, image.convert("RGBA")).convert("RGB")


def psnr(a, b):
    pa, pb = a.tobytes(), b.tobytes()
    total = sum((x - y) * (x - y) for x, y in zip(pa, pb))
    return math.inf if total == 0 else 10 * math.log10(255.0 * 255.0 * len(pa) / total)


def closeness(reference, candidate):
    return [psnr(on_ground(reference, g), on_ground(candidate, g)) for g in ((255, 255, 255), (0, 0, 0))]


def frames(work, convert):
    """(name, side, path) of every frame measured."""
    for side in SIZES:
        photo = os.path.join(work, f"photo-{side}.png")
        subprocess.run([convert, "rose:", "-resize", f"{side}x{side}^", "-gravity", "center", "-extent",
                        f"{side}x{side}", photo], check=True)
        yield "photo (rose:)", side, photo
    for side in SIZES:
        yield "flat logo", side, os.path.join(HERE, "..", "resources", "icons", f"tessarine-{side}.png")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: bench/quantize-closeness.py path/to/tessarine-cli")
    cli = sys.argv[1]
    convert = "/usr/bin/convert" if os.access("/usr/bin/convert", os.X_OK) else "convert"
    print("| picture | size | depth | tessarine white | ImageMagick white | tessarine black | ImageMagick black |")
    print("|---|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as work:
        for name, side, path in frames(work, convert):
            reference = Image.open(path).convert("RGBA")
            for depth, colours in DEPTHS:
                icon = os.path.join(work, "ours.ico")
                subprocess.run([cli, "-o", icon, "--depths", str(depth), path], check=True)
                entry = Image.open(icon)
                assert entry.info["sizes"] == {(side, side)}, entry.info["sizes"]
                ours = as_entry(entry.convert("RGBA"))
                theirs_path = os.path.join(work, "magick.png")
                subprocess.run([convert, path, "-colors", str(colours), theirs_path], check=True)
                theirs = as_entry(Image.open(theirs_path))
                ow, ob = closeness(reference, ours)
                tw, tb = closeness(reference, theirs)
                print(f"| {name} | {side} | {depth}-bit | {ow:.1f} | {tw:.1f} | {ob:.1f} | {tb:.1f} |")


if __name__ == "__main__":
    main()
