"""Checks an xwd picture of the program's window against a snapshot of its screen.

Usage: window_picture.py XWD PNG SCALE
SCALE is the whole-number scale the picture must have in the window, centred with black
borders around it; 0 means a window smaller than 640 x 480, where the largest 4:3 rectangle
holds the picture scaled down smoothly. Prints what is wrong and exits with 1, else prints
the picture's place.
"""
import struct
import sys
import zlib


def read_png(path):
    """A 4-bit palette PNG (the snapshots): width, height, rows of palette indices, palette."""
    data = open(path, "rb").read()
    position, idat, palette = 8, b"", []
    width = height = 0
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
            assert depth == 4 and colour_type == 3, "not a 4-bit palette picture"
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    raw, stride = zlib.decompress(idat), (width + 1) // 2
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a, b = line[i - 1] if i else 0, previous[i]
            c = previous[i - 1] if i else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([line[x // 2] >> 4 if x % 2 == 0 else line[x // 2] & 15 for x in range(width)])
        previous = line
    return width, height, rows, palette


def read_xwd(path):
    """A 24- or 32-bit ZPixmap xwd file: width, height and a function giving (r, g, b)."""
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    colours = fields[19]
    assert pixmap_format == 2 and bits_per_pixel == 32, f"xwd format {pixmap_format}, {bits_per_pixel} bits"
    start = header_size + 12 * colours
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [shift(m) for m in (red_mask, green_mask, blue_mask)]

    def pixel(x, y):
        (value,) = struct.unpack_from(order + "I", data, start + y * bytes_per_line + 4 * x)
        return tuple((value & m) >> s for m, s in zip((red_mask, green_mask, blue_mask), shifts))

    return width, height, pixel


def main():
    xwd_path, png_path, scale = sys.argv[1], sys.argv[2], int(sys.argv[3])
    width, height, pixel = read_xwd(xwd_path)
    picture_width, picture_height, rows, palette = read_png(png_path)
    if scale > 0:
        place_width, place_height = picture_width * scale, picture_height * scale
    else:
        place_width = min(width, height * picture_width // picture_height)
        place_height = min(height, width * picture_height // picture_width)
    left, top = (width - place_width) // 2, (height - place_height) // 2
    black = (0, 0, 0)
    blended = 0
    for y in range(height):
        for x in range(width):
            inside = left <= x < left + place_width and top <= y < top + place_height
            got = pixel(x, y)
            if not inside:
                if got != black:
                    print(f"border pixel ({x}, {y}) is {got}, not black")
                    sys.exit(1)
            elif scale > 0:
                wanted = palette[rows[(y - top) // scale][(x - left) // scale]]
                if got != wanted:
                    print(f"pixel ({x}, {y}) is {got}, the picture has {wanted} there")
                    sys.exit(1)
            elif got not in palette:
                blended += 1
    if scale == 0 and blended == 0:
        print("the picture below 640 x 480 is not scaled smoothly (no blended colours)")
        sys.exit(1)
    print(f"{place_width} x {place_height} at ({left}, {top}) in {width} x {height}")


main()
