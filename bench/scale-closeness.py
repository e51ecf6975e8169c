#!/usr/bin/python3
"""How closely Pillow and ImageMagick scale the analytic test picture down to each standard icon size.

Prints, per size, the PSNR (dB, over premultiplied RGBA) against the picture drawn directly at that size for
tessarine's scaleToFit (one size) and scaleToSizes (all ten at once), Pillow's ICO writer (LANCZOS) and
ImageMagick's `-define icon:auto-resize`; the
Pillow and ImageMagick columns are the thresholds of the closeness table in tests/imaging/resample_test.cpp.
Needs Debian's python3-pil and imagemagick (scripts/install-deps bench).
Usage: bench/scale-closeness.py path/to/write_analytic_pictures
"""
import math
import os
import subprocess
import sys
import tempfile

from PIL import Image

SIZES = [16, 20, 24, 32, 40, 48, 64, 96, 128, 256]


def premultiplied_psnr(a, b):
    total = 0.0
    pa, pb = a.convert("RGBA").tobytes(), b.convert("RGBA").tobytes()
    assert len(pa) == len(pb)
    for i in range(0, len(pa), 4):
        alpha_a, alpha_b = pa[i + 3], pb[i + 3]
        for c in range(3):
            d = pa[i + c] * alpha_a / 255.0 - pb[i + c] * alpha_b / 255.0
            total += d * d
        d = float(alpha_a - alpha_b)
        total += d * d
    return math.inf if total == 0 else 10 * math.log10(255.0 * 255.0 * len(pa) / total)


def icon_frames(path):
    """Each square frame of an icon file by side, as Pillow reads it."""
    icon = Image.open(path)
    return {w: icon.ico.getimage((w, h)) for (w, h) in icon.info["sizes"] if w == h}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: bench/scale-closeness.py path/to/write_analytic_pictures")
    convert = "/usr/bin/convert" if os.access("/usr/bin/convert", os.X_OK) else "convert"
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([sys.argv[1], work], check=True)
        source = os.path.join(work, "source.png")
        pillow_ico = os.path.join(work, "pillow.ico")
        magick_ico = os.path.join(work, "magick.ico")
        Image.open(source).save(pillow_ico, sizes=[(s, s) for s in SIZES])
        auto = ",".join(str(s) for s in reversed(SIZES))
        subprocess.run([convert, source, "-define", "icon:auto-resize=" + auto, magick_ico], check=True)
        pillow, magick = icon_frames(pillow_ico), icon_frames(magick_ico)

        print("PSNR in dB over premultiplied RGBA against the picture drawn at each size")
        print("size  one size  ten sizes   Pillow  ImageMagick")
        for s in SIZES:
            direct = Image.open(os.path.join(work, "direct-%d.png" % s))
            single = Image.open(os.path.join(work, "single-%d.png" % s))
            shared = Image.open(os.path.join(work, "shared-%d.png" % s))
            print("%4d %9.2f %10.2f %8.2f %12.2f" % (s, premultiplied_psnr(single, direct),
                                                     premultiplied_psnr(shared, direct),
                                                     premultiplied_psnr(pillow[s], direct),
                                                     premultiplied_psnr(magick[s], direct)))


if __name__ == "__main__":
    main()
