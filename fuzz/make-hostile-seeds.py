#!/usr/bin/env python3
"""Writes the forged seeds of fuzz/corpus: files that cost far more than their content if a reader
lets them (a zlib bomb, icon entries sharing or nesting their bytes, overlapping bitmaps, SVG that expands
or refers outside itself). Kept small so that the fuzzers' memory limits hold; the tests forge the
full-sized ones themselves. Their names start with "forged-": they hold no picture for other readers to
agree on."""
import gzip
import struct
import sys
import zlib

BOMB = 1 << 20  # bytes of zeros behind the rows


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png_head(width, height):
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))


def png_tail(stream):
    return chunk(b"IDAT", stream) + chunk(b"IEND", b"")


def icon_of(entries, data):
    head = struct.pack("<HHH", 0, 1, len(entries))
    at = 6 + 16 * len(entries)
    for offset, size in entries:
        head += struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, size, at + offset)
    return head + data


def bomb_png(side):
    return png_head(side, side) + png_tail(zlib.compress(bytes(BOMB), 9))


def nested_icon(sides):
    nested = bytearray()
    starts = []
    for side in sides:
        starts.append(len(nested))
        nested += png_head(side, side) + b"\0\0\0\0prVt"
    for i in range(len(starts) - 1):
        struct.pack_into(">I", nested, starts[i + 1] - 8, len(nested) - starts[i + 1])
    nested += b"\0\0\0\0" + png_tail(zlib.compress(bytes(BOMB), 9))
    return icon_of([(s, len(nested) - s) for s in starts], bytes(nested))


def overlapping_icon(count):
    data = bytearray()
    entries = []
    for i in range(count):
        height = 257 + i
        entries.append((len(data), 48 + 2 * height * 64))
        data += struct.pack("<IiiHHIIiiII", 40, 512, 2 * height, 1, 1, 0, 0, 0, 0, 0, 0)
        data += struct.pack("<II", 0, 0x00FFFFFF)
    data += b"\x5a" * (2 * 512 * 64)
    return icon_of(entries, bytes(data))


SVG_HEAD = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="16" height="16">')


def svg(body, head=""):
    return (head + SVG_HEAD + body + "</svg>").encode()


def billion_laughs():
    doctype = '<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a0 "lol">'
    for i in range(1, 10):
        doctype += f'<!ENTITY a{i} "' + f"&a{i - 1};" * 10 + '">'
    return svg("<text>&a9;</text>", doctype + "]>")


def use_explosion():
    body = '<defs><rect id="u0" width="1" height="1"/>'
    for level in range(1, 13):
        body += f'<g id="u{level}">' + f'<use xlink:href="#u{level - 1}"/>' * 10 + "</g>"
    return svg(body + '</defs><use xlink:href="#u12"/>')


def svg_seeds():
    return {
        "svg/forged-billion-laughs.svg": billion_laughs(),
        "svg/forged-use-explosion.svg": use_explosion(),
        "svg/forged-use-loop.svg": svg('<g id="a"><use xlink:href="#a"/></g>'),
        "svg/forged-external-entity.svg": svg(
            "<text>&x;</text>", '<!DOCTYPE svg [<!ENTITY x SYSTEM "file:///etc/passwd">]>'),
        "svg/forged-external-image.svg": svg('<image xlink:href="/etc/passwd" width="16" height="16"/>'),
        "svg/forged-deep-nesting.svg": svg("<g>" * 300 + "</g>" * 300),
        "svg/forged-huge-size.svg": b'<svg xmlns="http://www.w3.org/2000/svg" width="1000000" height="1000000"/>',
        "svg/forged-gzip-bomb.svgz": gzip.compress(svg("<!--" + " " * (1 << 20) + "-->"), 9, mtime=0),
    }


def main(out):
    bomb = bomb_png(16)
    files = {
        "png/forged-bomb.png": bomb,
        "ico/forged-bomb-sharing.ico": icon_of([(0, len(bomb))] * 4, bomb),
        "ico/forged-nested-chunks.ico": nested_icon([16, 24, 32, 48]),
        "ico/forged-overlapping-1bit.ico": overlapping_icon(8),
    }
    files.update(svg_seeds())
    for name, data in files.items():
        with open(f"{out}/{name}", "wb") as f:
            f.write(data)


main(sys.argv[1] if len(sys.argv) > 1 else "corpus")
