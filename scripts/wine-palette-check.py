#!/usr/bin/python3
"""Do the Windows icon loader's colours match the palette entries tessarine writes?

For 8-, 4- (own and standard palette, where tessarine-cli offers them) and 1-bit entries of a photo-like and a
flat picture at 16, 32 and 48 pixels, writes a one-entry icon with tessarine-cli --depths, has Windows'
LoadImage and DrawIconEx draw it on white and on black under Wine (scripts/wine-load-icon), and compares
every pixel with the entry as Pillow reads it, composited on the same grounds. Prints one line per entry and
exits 1 when any pixel differs.
Needs wine, the mingw-w64 compiler, python3-pil and imagemagick.
Usage: scripts/wine-palette-check.py path/to/tessarine-cli
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


LOADER = os.path.join(HERE, "wine-load-icon")


def windows_path(path):
    # Wine maps / to drive Z:.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def on_ground(image, ground):
    back = Image.new("RGBA", image.size, ground + (255,))
    return Image.alpha_composite(back, image.convert("RGBA")).convert("RGB")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: scripts/wine-palette-check.py path/to/tessarine-cli")
    cli = os.path.abspath(sys.argv[1])
    failed = False
    with tempfile.TemporaryDirectory() as work:
        pictures = []
        for side in (16, 32, 48):
            photo = os.path.join(work, f"photo-{side}.png")
            subprocess.run(["convert", "rose:", "-resize", f"{side}x{side}!", "-alpha", "set", "-channel", "A",
                            "-fx", "(i+j)%7==0?0:1", photo], check=True)
            pictures.append(("photo", side, photo))
            pictures.append(("logo", side, os.path.join(HERE, "..", "resources", "icons", f"tessarine-{side}.png")))
        for name, side, path in pictures:
            for depth in (8, 4, 1):
                icon = os.path.join(work, f"{name}-{side}-{depth}.ico")
                subprocess.run([cli, "-o", icon, "--depths", str(depth), path], check=True)
                ours = Image.open(icon).convert("RGBA")
                out = os.path.join(work, "drawn")
                subprocess.run([LOADER, "icon", icon, str(side), "--draw", windows_path(out)], check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                differing = 0
                for ground, suffix in (((255, 255, 255), "white"), ((0, 0, 0), "black")):
                    drawn = Image.open(f"{out}-{suffix}.ppm").convert("RGB")
                    expected = on_ground(ours, ground)
                    differing += sum(a != b for a, b in zip(drawn.getdata(), expected.getdata()))
                failed = failed or differing != 0
                print(f"{name} {side}x{side} {depth}-bit: "
                      + ("every pixel as written" if differing == 0 else f"{differing} pixels differ"))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
