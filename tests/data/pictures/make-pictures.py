#!/usr/bin/env python3
"""Writes the small picture fixtures of the tests into this folder (standard library only).

tiny.jpg       16 x 8 baseline colour JPEG, one flat colour
rgb24.bmp      3 x 2 bitmap, 24 bits per pixel, bottom-up
pal8.bmp       5 x 3 bitmap, 8 bits per pixel, 4-entry palette, bottom-up
onebitmap.wmf  Windows metafile: set-up records and one stretch-DIB record (2 x 2, 24 bits)
onebitmap.emf  enhanced metafile: set-up records and one stretch-DIB-bits record (3 x 2, 8 bits, top-down)
vector.wmf     Windows metafile that only draws a line
vector.emf     enhanced metafile that only draws a line
chart.wmf      placeable Windows metafile: a small bar chart (pens, brushes, hatching, polygons,
               an ellipse, a pie, clipping, a bitmap, text in a font)
drawing.emf    enhanced metafile: world transform, path, clip region, text, EMF+ records
equation.wmf   Windows metafile as equation objects show themselves: "x = πr²" over a fraction
               bar, in green, italic and symbol fonts placed by their own advances
tiny.png       2 x 2 PNG
huge.png       PNG header of 8001 x 5000 pixels (above the decoder's cap) and no image data
rgb16.png      2 x 1 PNG, 16 bits per channel, no gamma chunk: (0xD0A5, 0x2011, 0x20FF), (0x00FF, 0x8080, 0xFF00)
rgba16.png     1 x 1 PNG, 16 bits per channel with alpha: (0xD0A5, 0x2011, 0x2080) at alpha 0x8000
tiny.gif       3 x 2 GIF89a, colours 0 (208, 32, 32), 1 (32, 208, 32), 2 (32, 32, 208), 3 transparent:
               rows 0 1 3 / 2 0 1
framed.gif     GIF89a screen of 4 x 6, its first frame 2 x 5 at (1, 1), interlaced, rows of colour
               0 to 4 (the palette of tiny.gif and (255, 255, 0)); a second frame that is never read

The pixel values are repeated in the tests that read these files.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# --- JPEG: every block of a component has the same value, so each block is its DC difference
# followed by end-of-block; the DC table codes the 12 categories with 4 bits each.
def jpeg(width, height, ycc):
    def segment(marker, payload):
        return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload

    out = b"\xFF\xD8"
    out += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    out += segment(0xDB, b"\x00" + bytes([8] * 64))
    comps = b"".join(bytes([i + 1, 0x11, 0]) for i in range(3))
    out += segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) + comps)
    dc_bits = [0, 0, 0, 12] + [0] * 12
    ac_bits = [1] + [0] * 15
    out += segment(0xC4, b"\x00" + bytes(dc_bits) + bytes(range(12)) + b"\x10" + bytes(ac_bits) + b"\x00")
    out += segment(0xDA, bytes([3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0]))

    bits = []
    pred = [0, 0, 0]
    for _ in range(((width + 7) // 8) * ((height + 7) // 8)):
        for c in range(3):
            dc = ycc[c] - 128  # 8 x (sample - 128) quantised by 8
            diff, pred[c] = dc - pred[c], dc
            cat = abs(diff).bit_length()
            bits += [int(b) for b in format(cat, "04b")]
            if cat:
                v = diff if diff > 0 else diff + (1 << cat) - 1
                bits += [int(b) for b in format(v, "0%db" % cat)]
            bits.append(0)  # end of block
    while len(bits) % 8:
        bits.append(1)
    data = bytearray()
    for i in range(0, len(bits), 8):
        byte = int("".join(map(str, bits[i:i + 8])), 2)
        data.append(byte)
        if byte == 0xFF:
            data.append(0)
    return out + bytes(data) + b"\xFF\xD9"


# --- DIBs. Pixels are given top row first as 0xRRGGBB (24 bits) or palette indexes (8 bits).
def dib_info(width, height, bpp, colors):
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, 0, 2835, 2835, len(colors), 0)
    table = b"".join(struct.pack("<BBBB", c & 0xFF, (c >> 8) & 0xFF, c >> 16, 0) for c in colors)
    return header + table


def dib_bits(rows, bpp, bottom_up=True):
    out = b""
    for row in (reversed(rows) if bottom_up else rows):
        if bpp == 24:
            line = b"".join(struct.pack("<BBB", p & 0xFF, (p >> 8) & 0xFF, p >> 16) for p in row)
        else:
            line = bytes(row)
        out += line + b"\x00" * (-len(line) % 4)
    return out


def bmp_file(info, bits):
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(bits), 0, 0, 14 + len(info)) + info + bits


RGB24 = [[0xFF0000, 0x00FF00, 0x0000FF], [0xFFFFFF, 0x000000, 0x123456]]
PAL8_COLORS = [0x000000, 0xFF8000, 0x0080FF, 0xFFFFFF]
PAL8 = [[0, 1, 2, 3, 0], [1, 1, 1, 1, 1], [3, 2, 1, 0, 3]]
WMF_DIB = [[0xFF0000, 0x00FF00], [0x0000FF, 0xFFFFFF]]
EMF_COLORS = [0x102030, 0xA0B0C0, 0xFFFF00]
EMF_DIB = [[0, 1, 2], [2, 1, 0]]


# --- Windows metafiles: records are (function, payload), sizes in 16-bit words.
def wmf(records):
    body = b""
    max_words = 3
    for function, payload in records + [(0x0000, b"")]:
        assert len(payload) % 2 == 0
        words = 3 + len(payload) // 2
        max_words = max(max_words, words)
        body += struct.pack("<IH", words, function) + payload
    total = (18 + len(body)) // 2
    return struct.pack("<HHHIHIH", 1, 9, 0x0300, total, 1, max_words, 0) + body


def wmf_with_bitmap():
    info = dib_info(2, 2, 24, [])
    bits = dib_bits(WMF_DIB, 24)
    stretch = struct.pack("<IH8h", 0x00CC0020, 0, 2, 2, 0, 0, 2, 2, 0, 0) + info + bits
    return wmf([
        (0x0103, struct.pack("<h", 8)),            # SETMAPMODE anisotropic
        (0x020B, struct.pack("<hh", 0, 0)),        # SETWINDOWORG
        (0x020C, struct.pack("<hh", 2, 2)),        # SETWINDOWEXT
        (0x0F43, stretch),                         # STRETCHDIB
    ])


def wmf_vector():
    return wmf([
        (0x02FA, struct.pack("<HhhI", 0, 1, 0, 0x000000FF)),  # CREATEPENINDIRECT
        (0x012D, struct.pack("<H", 0)),                        # SELECTOBJECT
        (0x0214, struct.pack("<hh", 0, 0)),                    # MOVETO
        (0x0213, struct.pack("<hh", 100, 100)),                # LINETO
        (0x01F0, struct.pack("<H", 0)),                        # DELETEOBJECT
    ])


# --- Enhanced metafiles: records are (type, payload).
def emf(records, frame):
    body = b""
    for rtype, payload in records:
        body += struct.pack("<II", rtype, 8 + len(payload)) + payload
    body += struct.pack("<IIIII", 14, 20, 0, 16, 20)  # EOF
    n_records = len(records) + 2
    total = 88 + len(body)
    header = struct.pack("<II4i4iIIIIHHIIIiiii", 1, 88, 0, 0, 99, 99, *frame, 0x464D4520, 0x10000,
                         total, n_records, 1, 0, 0, 0, 0, 1024, 768, 320, 240)
    assert len(header) == 88
    return header + body


def emf_with_bitmap():
    info = dib_info(3, -2, 8, EMF_COLORS)
    bits = dib_bits(EMF_DIB, 8, bottom_up=False)
    fixed = struct.pack("<4i6i", 0, 0, 2, 1, 0, 0, 0, 0, 3, 2)
    off_bmi = 80
    fixed += struct.pack("<IIIIIIii", off_bmi, len(info), off_bmi + len(info), len(bits), 0, 0x00CC0020, 3, 2)
    assert len(fixed) + 8 == 80
    return emf([(17, struct.pack("<I", 8)), (81, fixed + info + bits)], (0, 0, 2540, 1270))


def emf_vector():
    return emf([(27, struct.pack("<ii", 0, 0)), (54, struct.pack("<ii", 50, 50))], (0, 0, 1270, 1270))


def wmf_text(x, y, text):
    data = text.encode("latin-1")
    padded = data + (b"\0" if len(data) % 2 else b"")
    return (0x0521, struct.pack("<H", len(data)) + padded + struct.pack("<hh", y, x))


def wmf_chart():
    font = struct.pack("<5h8B", -14, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0) + b"Arial".ljust(32, b"\0")
    info = dib_info(2, 2, 24, [])
    bits = dib_bits(WMF_DIB, 24)
    stretch = struct.pack("<IH8h", 0x00CC0020, 0, 2, 2, 0, 0, 20, 20, 5, 5) + info + bits
    bars = []
    for i, (h, color) in enumerate([(60, 0x0000FF), (90, 0x00AA00), (40, 0xFF0000)]):
        bars += [
            (0x02FC, struct.pack("<HIH", 0, color, 0)),                # CREATEBRUSHINDIRECT solid
            (0x012D, struct.pack("<H", 2)),                            # SELECTOBJECT
            (0x041B, struct.pack("<4h", 110, 40 + 40 * i + 30, 110 - h, 40 + 40 * i)),  # RECTANGLE
            (0x01F0, struct.pack("<H", 2)),                            # DELETEOBJECT
        ]
    return placeable(200, 120, 1440, wmf([
        (0x0103, struct.pack("<h", 8)),                                  # SETMAPMODE anisotropic
        (0x020B, struct.pack("<hh", 0, 0)),                              # SETWINDOWORG
        (0x020C, struct.pack("<hh", 120, 200)),                          # SETWINDOWEXT
        (0x02FA, struct.pack("<HhhI", 0, 2, 0, 0x000000)),               # CREATEPENINDIRECT
        (0x012D, struct.pack("<H", 0)),
        (0x02FC, struct.pack("<HIH", 2, 0xC0C0C0, 4)),                   # hatched brush
        (0x012D, struct.pack("<H", 1)),
        (0x041B, struct.pack("<4h", 115, 195, 5, 30)),                   # RECTANGLE (frame)
        (0x001E, b""),                                                   # SAVEDC
        (0x0416, struct.pack("<4h", 110, 190, 10, 35)),                  # INTERSECTCLIPRECT
    ] + bars + [
        (0x0127, struct.pack("<h", -1)),                                 # RESTOREDC
        (0x0324, struct.pack("<H6h", 3, 150, 20, 190, 20, 170, 50)),     # POLYGON
        (0x0418, struct.pack("<4h", 110, 195, 80, 165)),                 # ELLIPSE
        (0x081A, struct.pack("<8h", 60, 170, 40, 195, 80, 195, 40, 155)),  # PIE
        (0x0F43, stretch),                                               # STRETCHDIB
        (0x02FB, font),                                                  # CREATEFONTINDIRECT
        (0x012D, struct.pack("<H", 2)),
        (0x0102, struct.pack("<H", 1)),                                  # SETBKMODE transparent
        (0x0209, struct.pack("<I", 0x800000)),                           # SETTEXTCOLOR
        (0x012E, struct.pack("<H", 24)),                                 # SETTEXTALIGN baseline
        wmf_text(40, 22, "Sales 2026"),
    ]))


def wmf_font(face, height, italic=False, charset=0):
    return (0x02FB, struct.pack("<5h8B", height, 0, 0, 0, 400, 1 if italic else 0, 0, 0, charset, 0, 0, 0, 0)
            + face.encode("latin-1").ljust(32, b"\0"))


def wmf_equation():
    # Logical units of 1/1440 inch; the picture is 1440 x 480 (1 x 1/3 inch).
    def exttext(x, y, text, dx):
        data = text.encode("latin-1")
        padded = data + (b"\0" if len(data) % 2 else b"")
        return (0x0A32, struct.pack("<hhHH", y, x, len(data), 0) + padded + struct.pack("<%dh" % len(dx), *dx))
    return wmf([
        (0x0103, struct.pack("<h", 8)),                       # SETMAPMODE anisotropic
        (0x020B, struct.pack("<hh", 0, 0)),                   # SETWINDOWORG
        (0x020C, struct.pack("<hh", 480, 1440)),              # SETWINDOWEXT
        (0x0209, struct.pack("<I", 0x00A000)),                # SETTEXTCOLOR green
        (0x0102, struct.pack("<H", 1)),                       # SETBKMODE transparent
        (0x012E, struct.pack("<H", 24)),                      # SETTEXTALIGN baseline
        wmf_font("Times New Roman", -300, italic=True),       # object 0
        (0x012D, struct.pack("<H", 0)),
        exttext(60, 300, "x", [150]),
        wmf_font("Symbol", -300, charset=2),                  # object 1: "=" and "p" (pi)
        (0x012D, struct.pack("<H", 1)),
        exttext(300, 300, "=p", [260, 170]),
        (0x012D, struct.pack("<H", 0)),
        exttext(760, 300, "r", [120]),
        wmf_font("Times New Roman", -180),                    # object 2: the exponent
        (0x012D, struct.pack("<H", 2)),
        exttext(890, 180, "2", [90]),
        (0x02FA, struct.pack("<HhhI", 0, 30, 0, 0x00A000)),   # CREATEPENINDIRECT green
        (0x012D, struct.pack("<H", 3)),
        (0x0214, struct.pack("<hh", 400, 60)),                # MOVETO: the fraction bar
        (0x0213, struct.pack("<hh", 400, 1380)),              # LINETO
    ])


def placeable(right, bottom, inch, data):
    return struct.pack("<IHhhhhHIH", 0x9AC6CDD7, 0, 0, 0, right, bottom, inch, 0, 0) + data


def emf_drawing():
    def ints(*v):
        return struct.pack("<%di" % len(v), *v)

    def floats(*v):
        return struct.pack("<%df" % len(v), *v)

    text = "Axis Σ".encode("utf-16-le")
    exttext = struct.pack("<4iIff", 0, 0, 0, 0, 1, 0, 0) + ints(20, 60) + struct.pack("<III", 6, 76, 0) + ints(0, 0, 0, 0) + struct.pack("<I", 0) + text
    font = ints(3, -16, 0, 0, 0, 400) + bytes([0, 0, 0, 0, 0, 0, 0, 0]) + "DejaVu Sans".encode("utf-16-le").ljust(64, b"\0")
    region = struct.pack("<IIII4i", 32, 1, 1, 16, 0, 0, 90, 90) + ints(0, 0, 90, 90)
    plus_header = struct.pack("<HHII", 0x4001, 0, 28, 16) + struct.pack("<IIII", 0xDBC01002, 1, 96, 96)
    plus_fill = struct.pack("<HHII", 0x400A, 0x8000, 12 + 24, 24) + struct.pack("<II4f", 0xFF00C0C0, 1, 60, 10, 20, 20)
    plus = struct.pack("<I", 0x2B464D45) + plus_header + plus_fill
    return emf([
        (70, struct.pack("<I", len(plus)) + plus),                       # GDICOMMENT with EMF+
        (75, struct.pack("<II", len(region), 5) + region),               # EXTSELECTCLIPRGN copy
        (35, floats(1, 0, 0, 1, 5, 5)),                                  # SETWORLDTRANSFORM
        (39, ints(1, 0, 0x00FFCC00, 0)),                                 # CREATEBRUSHINDIRECT
        (37, struct.pack("<I", 1)),                                      # SELECTOBJECT
        (95, ints(2, 0, 0, 0, 0) + struct.pack("<IIIIII", 0x00010000 | 0x2000, 3, 0, 0x000000FF, 0, 0)),  # EXTCREATEPEN
        (37, struct.pack("<I", 2)),
        (59, b""),                                                       # BEGINPATH
        (27, ints(10, 10)),                                              # MOVETOEX
        (54, ints(70, 10)),                                              # LINETO
        (5, ints(0, 0, 0, 0, 3, 70, 40, 40, 70, 10, 60)),                # POLYBEZIERTO
        (61, b""),                                                       # CLOSEFIGURE
        (60, b""),                                                       # ENDPATH
        (63, ints(0, 0, 0, 0)),                                          # STROKEANDFILLPATH
        (82, font),                                                      # EXTCREATEFONTINDIRECTW
        (37, struct.pack("<I", 3)),
        (84, exttext),                                                   # EXTTEXTOUTW
    ], (0, 0, 3125, 3125))


def png_header_only(width, height):
    ihdr = b"IHDR" + struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + ihdr + struct.pack(">I", zlib.crc32(ihdr))


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + b"".join(struct.pack(">I", p)[1:] for p in row) for row in rows)
    ihdr = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def png16(rows, alpha):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + b"".join(struct.pack(">" + "H" * len(p), *p) for p in row) for row in rows)
    ihdr = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 16, 6 if alpha else 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


# --- GIF: LZW codes of a fixed width (a clear code before the table would grow), LSB first.
def lzw(indexes, min_code_size):
    clear = 1 << min_code_size
    width = min_code_size + 1
    codes = [clear]
    since_clear = 0
    for i in indexes:
        if since_clear == clear - 2:
            codes.append(clear)
            since_clear = 0
        codes.append(i)
        since_clear += 1
    codes.append(clear + 1)
    bits = 0
    nbits = 0
    out = bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    blocks = b"".join(bytes([len(out[i:i + 255])]) + out[i:i + 255] for i in range(0, len(out), 255))
    return bytes([min_code_size]) + blocks + b"\x00"


def gif_frame(left, top, width, height, rows, interlaced, transparent=None):
    out = b""
    if transparent is not None:
        out += b"\x21\xF9\x04\x01\x00\x00" + bytes([transparent]) + b"\x00"
    out += b"\x2C" + struct.pack("<HHHHB", left, top, width, height, 0x40 if interlaced else 0)
    order = list(range(height))
    if interlaced:
        order = [r for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)) for r in range(start, height, step)]
    return out + lzw([i for r in order for i in rows[r]], 3)


def gif(width, height, palette, frames):
    table = b"".join(bytes(c) for c in palette) + b"\x00\x00\x00" * (8 - len(palette))
    return b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF2, 0, 0) + table + b"".join(frames) + b"\x3B"


GIF_PALETTE = [(208, 32, 32), (32, 208, 32), (32, 32, 208), (255, 255, 255), (255, 255, 0)]

write("tiny.jpg", jpeg(16, 8, (150, 100, 180)))
write("rgb24.bmp", bmp_file(dib_info(3, 2, 24, []), dib_bits(RGB24, 24)))
write("pal8.bmp", bmp_file(dib_info(5, 3, 8, PAL8_COLORS), dib_bits(PAL8, 8)))
write("onebitmap.wmf", wmf_with_bitmap())
write("onebitmap.emf", emf_with_bitmap())
write("vector.wmf", wmf_vector())
write("vector.emf", emf_vector())
write("chart.wmf", wmf_chart())
write("drawing.emf", emf_drawing())
write("equation.wmf", wmf_equation())
write("tiny.png", png([[0xFF0000, 0x00FF00], [0x0000FF, 0xFFFFFF]]))
write("huge.png", png_header_only(8001, 5000))
write("rgb16.png", png16([[(0xD0A5, 0x2011, 0x20FF), (0x00FF, 0x8080, 0xFF00)]], False))
write("rgba16.png", png16([[(0xD0A5, 0x2011, 0x2080, 0x8000)]], True))
write("tiny.gif", gif(3, 2, GIF_PALETTE, [gif_frame(0, 0, 3, 2, [[0, 1, 3], [2, 0, 1]], False, transparent=3)]))
write("framed.gif", gif(4, 6, GIF_PALETTE, [gif_frame(1, 1, 2, 5, [[r, r] for r in range(5)], True),
                                             gif_frame(0, 0, 4, 6, [[2] * 4] * 6, False)]))
