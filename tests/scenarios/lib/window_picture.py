"""Checks an xwd picture of the program's window against a snapshot of its screen.

Usage: window_picture.py XWD PNG SCALE
SCALE is the whole-number scale the picture must have in the window, centred with black
borders around it; 0 means a window smaller than 640 x 480, where the largest 4:3 rectangle
holds the picture scaled down smoothly. Prints what is wrong and exits with 1, else prints
the picture's place.
"""
import struct
import sys

from PIL import Image


def read_png(path):
    """A palette PNG (the snapshots): width, height, rows of palette indices, palette."""
    picture = Image.open(path)
    assert picture.mode == "P", "not a palette picture"
    width, height = picture.size
    indices = list(picture.getdata())
    rows = [indices[y * width:(y + 1) * width] for y in range(height)]
    flat = picture.getpalette()
    palette = [tuple(flat[i:i + 3]) for i in range(0, len(flat), 3)]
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
