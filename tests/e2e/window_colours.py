"""Reads the pictures of the program's window that xwd took, and checks how they read.

Usage: window_colours.py dark BOX.xwd
       window_colours.py same-and-readable LIGHT.xwd DARK.xwd

dark: the picture (a message box, which keeps the theme's colours) is drawn mostly dark: the
desktop's theme really was a dark one.
same-and-readable: the window is drawn pixel for pixel the same under both themes, and every
text of it reads at 4.5:1 or more against its ground: in each control, the pixel that stands out
most from the colour most of the control has (glyphs are drawn solid at their core), and inside
the renewal, loaded longer than the archive keeps, its mark's pink ground.
Prints what went wrong and exits 1 on any failure.
"""
import collections
import struct
import sys

# The controls of the window, in its pixels: left, top, width, height.
CONTROLS = {
    "Command5": (440, 288, 81, 49), "Command4": (440, 216, 81, 49), "Text5": (104, 88, 65, 27),
    "Command3": (24, 360, 185, 49), "Command2": (224, 360, 177, 49),
    "Command1": (440, 360, 81, 49), "Text4": (144, 272, 105, 27), "Text3": (144, 216, 81, 33),
    "Text2": (144, 160, 345, 33), "Text1": (360, 104, 129, 33), "Label8": (256, 208, 145, 49),
    "Label7": (104, 16, 313, 57), "Label6": (256, 272, 161, 41), "Label5": (24, 96, 73, 25),
    "Label4": (32, 272, 97, 25), "Label3": (8, 216, 121, 33), "Label2": (24, 168, 113, 33),
    "Label1": (280, 112, 57, 25),
}
PAST_WIDTH_GROUND = (255, 200, 200)


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def read_xwd(path):
    """The picture as rows of (red, green, blue), from xwd's ZPixmap of 24 or 32 bits a pixel."""
    with open(path, "rb") as f:
        data = f.read()
    header = struct.unpack(">25I", data[:100])
    (header_size, _, pixmap_format, _, width, height, _, byte_order, _, _, _, bits_per_pixel,
     bytes_per_line, _, red_mask, green_mask, blue_mask, _, _, colours) = header[:20]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        fail("%s: not a picture of 24 or 32 bits a pixel" % path)
    pixels = data[header_size + 12 * colours:]
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return ((value & mask) >> shift) * 255 // (mask >> shift)

    rows = []
    for y in range(height):
        line = pixels[y * bytes_per_line:y * bytes_per_line + width * step]
        rows.append([tuple(channel(int.from_bytes(line[x:x + step], order), mask)
                           for mask in (red_mask, green_mask, blue_mask))
                     for x in range(0, width * step, step)])
    return rows


def luminance(colour):
    def linear(value):
        v = value / 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(v) for v in colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def reading(picture, box, ground=None):
    """The ground (given, or the commonest colour) and the pixel that stands out most from it,
    inside the smallest rectangle holding every pixel of a given ground."""
    left, top, width, height = box
    pixels = [(x, y) for y in range(top, top + height) for x in range(left, left + width)]
    if ground is None:
        ground = collections.Counter(picture[y][x] for x, y in pixels).most_common(1)[0][0]
    else:
        at = [(x, y) for x, y in pixels if picture[y][x] == ground]
        if not at:
            return ground, ground, 1.0
        xs, ys = [x for x, _ in at], [y for _, y in at]
        pixels = [(x, y) for y in range(min(ys), max(ys) + 1) for x in range(min(xs), max(xs) + 1)]
    text = max((picture[y][x] for x, y in pixels), key=lambda c: contrast(c, ground))
    return ground, text, contrast(text, ground)


def same_and_readable(light_path, dark_path):
    light, dark = read_xwd(light_path), read_xwd(dark_path)
    if len(light) != len(dark) or len(light[0]) != len(dark[0]):
        fail("the window's size differs under the dark theme")
    differ = sum(1 for a, b in zip(light, dark) for p, q in zip(a, b) if p != q)
    if differ:
        fail("%d pixels of the window differ under the dark theme" % differ)
    checks = [(name, box, None) for name, box in CONTROLS.items()]
    checks.append(("Text4's mark", CONTROLS["Text4"], PAST_WIDTH_GROUND))
    for name, box, ground in checks:
        # Inside the frames that fields and buttons are drawn with.
        inset = 0 if name.startswith("Label") else 4
        left, top, width, height = box
        inner = (left + inset, top + inset, width - 2 * inset, height - 2 * inset)
        found, text, ratio = reading(dark, inner, ground)
        if ground is not None and ratio == 1.0:
            fail("%s: no mark drawn" % name)
        print("%s: %s on %s, %.2f:1" % (name, text, found, ratio))
        if ratio < 4.5:
            fail("%s: %s on %s reads at %.2f:1" % (name, text, found, ratio))


def main():
    if sys.argv[1] == "dark":
        picture = read_xwd(sys.argv[2])
        shades = sorted(luminance(p) for row in picture for p in row)
        if shades[len(shades) // 2] > 0.2:
            fail("the box is drawn light: the dark theme did not take")
    else:
        same_and_readable(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
