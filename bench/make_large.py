#!/usr/bin/env python3
"""Writes the large and the hostile pictures bench/load_peak.sh loads.

    make_large.py KIND FILE [SIDE]

KIND is one of
  tiff-raw    SIDE x SIDE RGB, 8 bits, uncompressed, 16 rows a strip (the
              script hands it to tiffcp for the Deflate copy)
  tiff-strip  the same in a single strip
  psd-raw     SIDE x SIDE RGB, 8 bits, merged image uncompressed
  psd-rle     the same with the merged image in PackBits rows
  tga-raw     SIDE x SIDE, 24 bits, uncompressed (SIDE at most 65535)
  dicom-rle   a DICOM file with RLE pixel data of a few megabytes declaring
              SIDE x SIDE RGB: each segment holds runs for a third of its
              plane, so its bytes cannot make the picture it declares
  dicom-rle-shared
              the same with runs for one plane, the segment offsets a run
              apart and running backwards, so that every segment reaches to
              the end of the data and the one plane's runs stand for all
              three
Only the standard library is used; the pictures are bands of flat colour,
written a row at a time so that no picture is held in memory here.
"""
import struct
import sys


def row_rgb(y, side):
    """One row of interleaved RGB: bands 256 rows high, flat across."""
    band = (y // 256) & 0xFF
    return bytes((band, 255 - band, 128)) * side


def tiff_raw(path, side, rows_per_strip):
    strips = (side + rows_per_strip - 1) // rows_per_strip
    row_bytes = side * 3
    entries = 11
    ifd_at = 8
    ifd_size = 2 + entries * 12 + 4
    bps_at = ifd_at + ifd_size
    offsets_at = bps_at + 8
    counts_at = offsets_at + 4 * strips
    data_at = counts_at + 4 * strips
    with open(path, "wb") as f:
        f.write(b"II*\0" + struct.pack("<I", ifd_at))

        def entry(tag, typ, count, value):
            return struct.pack("<HHII", tag, typ, count, value)

        ifd = struct.pack("<H", entries)
        ifd += entry(256, 4, 1, side)
        ifd += entry(257, 4, 1, side)
        ifd += entry(258, 3, 3, bps_at)
        ifd += entry(259, 3, 1, 1)
        ifd += entry(262, 3, 1, 2)
        # One value of a LONG array fits in the entry itself.
        ifd += entry(273, 4, strips, data_at if strips == 1 else offsets_at)
        ifd += entry(277, 3, 1, 3)
        ifd += entry(278, 4, 1, rows_per_strip)
        ifd += entry(279, 4, strips, side * row_bytes if strips == 1 else counts_at)
        ifd += entry(284, 3, 1, 1)
        ifd += entry(296, 3, 1, 1)
        ifd += struct.pack("<I", 0)
        f.write(ifd)
        f.write(struct.pack("<HHHH", 8, 8, 8, 0))
        at = data_at
        offsets, counts = [], []
        for s in range(strips):
            rows = min(rows_per_strip, side - s * rows_per_strip)
            offsets.append(at)
            counts.append(rows * row_bytes)
            at += rows * row_bytes
        f.write(struct.pack("<%dI" % strips, *offsets))
        f.write(struct.pack("<%dI" % strips, *counts))
        f.seek(data_at)
        for y in range(side):
            f.write(row_rgb(y, side))


def packbits_flat(value, length):
    """PackBits of `length` equal bytes: runs of 128."""
    out = bytearray()
    while length > 0:
        n = min(128, length)
        if n == 1:
            out += bytes((0, value))
        else:
            out += bytes((257 - n, value))
        length -= n
    return bytes(out)


def psd(path, side, packed):
    with open(path, "wb") as f:
        f.write(b"8BPS" + struct.pack(">H6xHIIHH", 1, 3, side, side, 8, 3))
        f.write(struct.pack(">I", 0))  # colour mode data
        f.write(struct.pack(">I", 0))  # image resources
        f.write(struct.pack(">I", 0))  # layers and masks
        f.write(struct.pack(">H", 1 if packed else 0))
        if packed:
            rows = {}
            for c in range(3):
                for y in range(side):
                    band = (y // 256) & 0xFF
                    v = (band, 255 - band, 128)[c]
                    rows.setdefault(v, packbits_flat(v, side))
            counts = []
            for c in range(3):
                for y in range(side):
                    band = (y // 256) & 0xFF
                    counts.append(len(rows[(band, 255 - band, 128)[c]]))
            f.write(struct.pack(">%dH" % len(counts), *counts))
            for c in range(3):
                for y in range(side):
                    band = (y // 256) & 0xFF
                    f.write(rows[(band, 255 - band, 128)[c]])
        else:
            for c in range(3):
                for y in range(side):
                    band = (y // 256) & 0xFF
                    f.write(bytes(((band, 255 - band, 128)[c],)) * side)


def tga_raw(path, side):
    with open(path, "wb") as f:
        f.write(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, side, side, 24, 0x20))
        for y in range(side):
            f.write(row_rgb(y, side))


def dicom_rle(path, side, shared=False):
    def element(group, elem, vr, value):
        if len(value) % 2:
            value += b"\0" if vr in ("UI", "OB") else b" "
        return struct.pack("<HH2sH", group, elem, vr.encode(), len(value)) + value

    def us(group, elem, v):
        return element(group, elem, "US", struct.pack("<H", v))

    plane = side * side
    header = bytearray(64)
    header[0:4] = struct.pack("<I", 3)
    if shared:
        # Runs of 128 equal bytes, two bytes each: one plane's worth, the
        # offsets a run apart, last segment first.
        data = bytes((0x81, 0)) * (plane // 128 + 2)
        for s in range(3):
            header[4 + 4 * s:8 + 4 * s] = struct.pack("<I", 64 + (2 - s) * 2)
        fragment = bytes(header) + data
    else:
        # Runs of 128 equal bytes, two bytes each: a third of a plane each.
        segment = bytes((0x81, 0)) * (plane // 128 // 3)
        for s in range(3):
            header[4 + 4 * s:8 + 4 * s] = struct.pack("<I", 64 + s * len(segment))
        fragment = bytes(header) + segment * 3
    with open(path, "wb") as f:
        f.write(bytes(128) + b"DICM")
        f.write(element(0x0002, 0x0010, "UI", b"1.2.840.10008.1.2.5"))
        f.write(us(0x0028, 0x0002, 3))
        f.write(element(0x0028, 0x0004, "CS", b"RGB"))
        f.write(us(0x0028, 0x0006, 0))
        f.write(us(0x0028, 0x0010, side))
        f.write(us(0x0028, 0x0011, side))
        f.write(us(0x0028, 0x0100, 8))
        f.write(us(0x0028, 0x0101, 8))
        f.write(us(0x0028, 0x0103, 0))
        f.write(struct.pack("<HH2sHI", 0x7FE0, 0x0010, b"OB", 0, 0xFFFFFFFF))
        f.write(struct.pack("<HHI", 0xFFFE, 0xE000, 0))
        f.write(struct.pack("<HHI", 0xFFFE, 0xE000, len(fragment)) + fragment)
        f.write(struct.pack("<HHI", 0xFFFE, 0xE0DD, 0))


def main():
    kind, path = sys.argv[1], sys.argv[2]
    side = int(sys.argv[3]) if len(sys.argv) > 3 else 16384
    makers = {
        "tiff-raw": lambda: tiff_raw(path, side, 16),
        "tiff-strip": lambda: tiff_raw(path, side, side),
        "psd-raw": lambda: psd(path, side, False),
        "psd-rle": lambda: psd(path, side, True),
        "tga-raw": lambda: tga_raw(path, side),
        "dicom-rle": lambda: dicom_rle(path, side),
        "dicom-rle-shared": lambda: dicom_rle(path, side, True),
    }
    makers[kind]()


if __name__ == "__main__":
    main()
