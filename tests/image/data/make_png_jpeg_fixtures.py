#!/usr/bin/env python3
"""Makes the PNG and JPEG fixtures of the PNG and JPEG reader tests, and their expected texels.

Run once by hand (Debian's python3-pil, and cjpeg from libjpeg-turbo-progs for the restart markers);
the build does not run it. Writes png/*.png, jpeg/*.jpg, an index.tsv in each folder and, for each
fixture that decodes, NAME.ref: the expected buffer bytes, rows top to bottom without padding, and for
palette images the 256 palette entries (red, green, blue, flags) after them.

PNG: the files are encoded here from known samples, with every colour type, bit depth, interlacing,
transparency and gamma chunk; the expected bytes come from those samples laid out in the format the
reader promises. Pillow decodes every file as well, and its decoding must agree with the samples, so
that a fault in this encoder cannot make a wrong reference. Gamma-corrected references follow the
correction the reader asks for: (i / 255) ^ (1 / (file gamma x 2.2)).

JPEG: the files are encoded by Pillow (libjpeg) and cjpeg; the expected texels are Pillow's decoding,
which is libjpeg-turbo's with the accurate integer inverse DCT, laid out as the reader promises.
"""
import io
import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image, ImageFile

HERE = os.path.dirname(os.path.abspath(__file__))
PNG_DIR = os.path.join(HERE, "png")
JPEG_DIR = os.path.join(HERE, "jpeg")

WIDTH, HEIGHT = 6, 5  # every Adam7 pass has pixels, most of them only part of a block


def fourcc(code):
    return struct.unpack("<I", code.encode("ascii"))[0]


FMT = {
    "L8": 50, "A8L8": 51, "P8": 41, "X8R8G8B8": 22, "A8R8G8B8": 21,
    "L16": fourcc(" L16"), "AL16": fourcc("AL16"), "R16": fourcc(" R16"), "AR16": fourcc("AR16"),
}

# ---------------------------------------------------------------------------------------------
# PNG encoding from samples

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pack_row(pixels, depth):
    """pixels: list of sample tuples"""
    samples = [s for p in pixels for s in p]
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def encode_png(image, depth, color_type, interlace=False, palette=None, trns=None, gama=None, srgb=None):
    height, width = len(image), len(image[0])
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 1 if interlace else 0))
    if srgb is not None:
        out += chunk(b"sRGB", bytes([srgb]))
    if gama is not None:
        out += chunk(b"gAMA", struct.pack(">I", round(gama * 100000)))
    if palette is not None:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        out += chunk(b"tRNS", trns)
    raw = bytearray()
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = range(x0, width, dx)
        ys = range(y0, height, dy)
        if not xs or not ys:
            continue
        for y in ys:
            raw += b"\x00" + pack_row([image[y][x] for x in xs], depth)
    out += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += chunk(b"IEND", b"")
    return out


def samples(depth, channels, salt):
    top = (1 << depth) - 1
    image = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            px = []
            for c in range(channels):
                v = (x * 37 + y * 91 + c * 53 + x * y * 7 + salt * 29) % (top + 1)
                if (x + y + c) % 11 == 0:
                    v = top  # the extremes appear in every image
                if (x * 3 + y + c) % 13 == 0:
                    v = 0
                px.append(v)
            row.append(tuple(px))
        image.append(row)
    return image


def scale_to_8(v, depth):
    return v * {1: 255, 2: 0x55, 4: 0x11, 8: 1}[depth]


def le16(v):
    return struct.pack("<H", v)


def expected_png(image, depth, color_type, trns_value=None, table=None):
    """Buffer bytes and format of what the reader must produce (no palette part)."""
    out = bytearray()
    top = (1 << depth) - 1
    table = table or list(range(256))
    for row in image:
        for px in row:
            if color_type == 3:
                out.append(px[0])
            elif depth == 16:
                if color_type == 0:
                    out += le16(px[0]) + (le16(0 if px == trns_value else 0xFFFF) if trns_value is not None else b"")
                elif color_type == 4:
                    out += le16(px[0]) + le16(px[1])
                elif color_type == 2:
                    out += le16(px[2]) + le16(px[1]) + le16(px[0])
                    if trns_value is not None:
                        out += le16(0 if px == trns_value else 0xFFFF)
                else:
                    out += le16(px[2]) + le16(px[1]) + le16(px[0]) + le16(px[3])
            else:
                g = lambda v: table[scale_to_8(v, depth)]
                if color_type == 0:
                    out.append(g(px[0]))
                    if trns_value is not None:
                        out.append(0 if px == trns_value else 255)
                elif color_type == 4:
                    out += bytes([g(px[0]), px[1]])
                elif color_type == 2:
                    out += bytes([g(px[2]), g(px[1]), g(px[0])])
                    out.append((0 if px == trns_value else 255) if trns_value is not None else 255)
                else:
                    out += bytes([g(px[2]), g(px[1]), g(px[0]), px[3]])
    return bytes(out)


def png_format(depth, color_type, has_trns):
    if color_type == 3:
        return "P8"
    if depth == 16:
        return {0: "AL16" if has_trns else "L16", 2: "AR16" if has_trns else "R16", 4: "AL16", 6: "AR16"}[color_type]
    return {0: "A8L8" if has_trns else "L8", 2: "A8R8G8B8" if has_trns else "X8R8G8B8", 4: "A8L8",
            6: "A8R8G8B8"}[color_type]


BYTES_PER_PIXEL = {"P8": 1, "L8": 1, "A8L8": 2, "X8R8G8B8": 4, "A8R8G8B8": 4, "L16": 2, "AL16": 4, "R16": 6, "AR16": 8}


def check_with_pillow(data, image, depth, color_type, palette=None):
    """Pillow's decoding of the file must show the samples the file was made from."""
    im = Image.open(io.BytesIO(data))
    im.load()
    w, h = im.size
    assert (w, h) == (WIDTH, HEIGHT)
    for y in range(h):
        for x in range(w):
            px = image[y][x]
            got = im.getpixel((x, y))
            if color_type == 3:
                want = px[0]
            elif color_type == 0:
                if depth == 16:
                    want = px[0]
                elif depth == 1:
                    want = 255 if px[0] else 0
                else:
                    want = scale_to_8(px[0], depth)
            else:
                shift = 8 if depth == 16 else 0
                want = tuple(v >> shift for v in px)
            if isinstance(got, tuple) and not isinstance(want, tuple):
                got = got[0]
            elif color_type == 4 and len(got) == 4:  # Pillow widens 16-bit grey and alpha to RGBA
                got = (got[0], got[3])
            assert got == want, (x, y, got, want, depth, color_type)


def palette_colors(count):
    return [((i * 67 + 13) % 256, (i * 151 + 101) % 256, (i * 29 + 200) % 256) for i in range(count)]


def expected_palette(colors, alphas, table=None):
    table = table or list(range(256))
    out = bytearray()
    for i in range(256):
        if i < len(colors):
            r, g, b = colors[i]
            out += bytes([table[r], table[g], table[b], alphas[i] if i < len(alphas) else 255])
        else:
            out += b"\xff\xff\xff\xff"
    return bytes(out)


def palette_gamma_table(file_gamma):
    return [int(math.floor(255.0 * (i / 255.0) ** (1.0 / (file_gamma * 2.2)) + 0.5)) for i in range(256)]


def make_pngs():
    os.makedirs(PNG_DIR, exist_ok=True)
    index = []

    def emit(name, data, fmt, pixels, palette_bytes=b""):
        with open(os.path.join(PNG_DIR, name), "wb") as f:
            f.write(data)
        with open(os.path.join(PNG_DIR, name + ".ref"), "wb") as f:
            f.write(pixels + palette_bytes)
        index.append((name, FMT[fmt], WIDTH, HEIGHT, WIDTH * BYTES_PER_PIXEL[fmt]))

    depths = {0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16]}
    kind = {0: "g", 2: "c", 3: "p", 4: "ga", 6: "ca"}
    for color_type, allowed in depths.items():
        for depth in allowed:
            for interlace in (False, True):
                channels = CHANNELS[color_type]
                image = samples(depth, channels, depth + color_type)
                palette = None
                palette_bytes = b""
                if color_type == 3:
                    palette = palette_colors(1 << depth)
                    palette_bytes = expected_palette(palette, [])
                data = encode_png(image, depth, color_type, interlace, palette=palette)
                check_with_pillow(data, image, depth, color_type)
                name = "%s%02d%s.png" % (kind[color_type], depth, "i" if interlace else "n")
                emit(name, data, png_format(depth, color_type, False), expected_png(image, depth, color_type),
                     palette_bytes)

    # Transparency chunks: a grey level or colour that becomes alpha 0, and palette alphas.
    for depth in (2, 8, 16):
        image = samples(depth, 1, 3)
        key = image[1][2]
        data = encode_png(image, depth, 0, trns=struct.pack(">H", key[0]))
        check_with_pillow(data, image, depth, 0)
        emit("g%02d_trns.png" % depth, data, png_format(depth, 0, True),
             expected_png(image, depth, 0, trns_value=key))
    for depth in (8, 16):
        image = samples(depth, 3, 5)
        key = image[3][4]
        data = encode_png(image, depth, 2, interlace=(depth == 16), trns=struct.pack(">HHH", *key))
        check_with_pillow(data, image, depth, 2)
        emit("c%02d_trns.png" % depth, data, png_format(depth, 2, True), expected_png(image, depth, 2, trns_value=key))
    image = samples(4, 1, 9)
    colors = palette_colors(16)
    alphas = [0, 64, 128]
    data = encode_png(image, 4, 3, palette=colors, trns=bytes(alphas))
    check_with_pillow(data, image, 4, 3)
    emit("p04_trns.png", data, "P8", expected_png(image, 4, 3), expected_palette(colors, alphas))

    # Gamma: a gAMA chunk asks for correction to a 2.2 screen; an sRGB chunk takes its place.
    table = palette_gamma_table(1.0)
    image = samples(8, 1, 11)
    data = encode_png(image, 8, 0, gama=1.0)
    check_with_pillow(data, image, 8, 0)
    emit("g08_gama100.png", data, "L8", expected_png(image, 8, 0, table=table))
    image = samples(8, 3, 12)
    data = encode_png(image, 8, 2, gama=1.0, srgb=0)
    check_with_pillow(data, image, 8, 2)
    emit("c08_srgb_gama.png", data, "X8R8G8B8", expected_png(image, 8, 2))
    image = samples(4, 1, 13)
    colors = palette_colors(16)
    alphas = [10, 20]
    data = encode_png(image, 4, 3, palette=colors, trns=bytes(alphas), gama=1.0)
    check_with_pillow(data, image, 4, 3)
    emit("p04_gama100.png", data, "P8", expected_png(image, 4, 3), expected_palette(colors, alphas, table))

    with open(os.path.join(PNG_DIR, "index.tsv"), "w") as f:
        f.write("file\tformat\twidth\theight\trowPitch\n")
        for row in index:
            f.write("\t".join(str(v) for v in row) + "\n")


# ---------------------------------------------------------------------------------------------
# JPEG

JPEG_W, JPEG_H = 19, 11  # neither a multiple of 8 nor of 16


def photo():
    im = Image.new("RGB", (JPEG_W, JPEG_H))
    px = im.load()
    seed = 7
    for y in range(JPEG_H):
        for x in range(JPEG_W):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            n = (seed >> 16) & 31
            px[x, y] = ((x * 7 + n) % 256, (y * 12 + n) % 256, ((x + y) * 5 + 90) % 256)
    return im


def expected_jpeg(data):
    im = Image.open(io.BytesIO(data))
    im.load()
    if im.mode == "L":
        return "L8", im.width, bytes(im.tobytes())
    assert im.mode == "RGB"
    raw = im.tobytes()
    out = bytearray()
    for i in range(0, len(raw), 3):
        out += bytes([raw[i + 2], raw[i + 1], raw[i], 0])
    return "X8R8G8B8", im.width * 4, bytes(out)


def make_jpegs():
    os.makedirs(JPEG_DIR, exist_ok=True)
    index = []
    files = {}

    def save(name, im, **options):
        buf = io.BytesIO()
        im.save(buf, "JPEG", **options)
        files[name] = buf.getvalue()

    im = photo()
    save("baseline.jpg", im, quality=90)
    save("baseline444.jpg", im, quality=75, subsampling=0)
    save("progressive.jpg", im, quality=85, progressive=True)
    save("grey.jpg", im.convert("L"), quality=90)
    save("cmyk.jpg", im.convert("CMYK"), quality=90)
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, "photo.ppm")
        im.save(ppm)
        files["restart.jpg"] = subprocess.run(["cjpeg", "-quality", "80", "-restart", "1B", ppm], check=True,
                                              capture_output=True).stdout
    assert b"\xff\xdd" in files["restart.jpg"]  # DRI: restart interval defined
    # Cut inside the entropy-coded data of the only scan, and inside the later progressive scans.
    baseline = files["baseline.jpg"]
    first_scan = baseline.index(b"\xff\xda")
    files["baseline_cut.jpg"] = baseline[: first_scan + (len(baseline) - first_scan) // 2]
    progressive = files["progressive.jpg"]
    scans = [i for i in range(len(progressive) - 1) if progressive[i : i + 2] == b"\xff\xda"]
    assert len(scans) > 3
    # libjpeg finishes some cuts and gives up on others ("bogus Huffman table"): one of each.
    files["progressive_cut.jpg"] = progressive[: scans[5] + 18]
    files["progressive_cut_early.jpg"] = progressive[: scans[2] + 20]
    sof = files["baseline.jpg"].index(b"\xff\xc0")
    files["header_cut.jpg"] = files["baseline.jpg"][: sof + 6]

    for name, data in sorted(files.items()):
        with open(os.path.join(JPEG_DIR, name), "wb") as f:
            f.write(data)
        if name in ("baseline.jpg", "baseline444.jpg", "progressive.jpg", "grey.jpg", "restart.jpg"):
            fmt, pitch, pixels = expected_jpeg(data)
            with open(os.path.join(JPEG_DIR, name + ".ref"), "wb") as f:
                f.write(pixels)
            index.append((name, FMT[fmt], JPEG_W, JPEG_H, pitch))

    with open(os.path.join(JPEG_DIR, "index.tsv"), "w") as f:
        f.write("file\tformat\twidth\theight\trowPitch\n")
        for row in index:
            f.write("\t".join(str(v) for v in row) + "\n")


if __name__ == "__main__":
    ImageFile.LOAD_TRUNCATED_IMAGES = False
    make_pngs()
    make_jpegs()
    print("fixtures written", file=sys.stderr)
