#!/usr/bin/env python3
"""Draws the node boxes' artwork as PNG files: plug buttons and group bars, box frames, state pictures, node
icons, the plug selector's row markers and the colour icons. Pure red (255, 0, 0) is the colour the boxes draw
transparently. Run it in this folder; it rewrites the PNGs and nodes.qrc."""
import struct
import zlib

RED = (255, 0, 0)
CLEAR = RED


class Image:
    def __init__(self, w, h, fill=CLEAR):
        self.w, self.h = w, h
        self.px = [[fill for _ in range(w)] for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):  # filled, x1/y1 exclusive
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = c

    def frame(self, x0, y0, x1, y1, c, t=1):
        self.rect(x0, y0, x1, y0 + t, c)
        self.rect(x0, y1 - t, x1, y1, c)
        self.rect(x0, y0, x0 + t, y1, c)
        self.rect(x1 - t, y0, x1, y1, c)

    def disc(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.w):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.px[y][x] = c

    def ring(self, cx, cy, r, c, t=1.2):
        for y in range(self.h):
            for x in range(self.w):
                d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
                if r - t <= d <= r:
                    self.px[y][x] = c

    def glyph(self, rows, x0, y0, c, scale=1):
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == '#':
                    self.rect(x0 + i * scale, y0 + j * scale, x0 + (i + 1) * scale, y0 + (j + 1) * scale, c)

    def png(self, path):
        raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in self.px)
        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
        with open(path, 'wb') as f:
            f.write(b'\x89PNG\r\n\x1a\n')
            f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 2, 0, 0, 0)))
            f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
            f.write(chunk(b'IEND', b''))


GLYPHS = {
    'M': ["#...#", "##.##", "#.#.#", "#...#", "#...#"],
    'S': [".###", "#...", ".##.", "...#", "###."],
    'i': ["#", ".", "#", "#", "#"],
}

pictures = {}
icons = {}

# Plug buttons: a socket pointing from the box into the panel. Horizontal buttons are 15 x 7, vertical 7 x 15.
SOCKET = (70, 70, 70)
INPUT = (40, 170, 60)
OUTPUT = (230, 140, 30)
MEMBER_IN = (120, 210, 120)
MEMBER_OUT = (245, 190, 110)
BAR = (250, 215, 60)


def plug(vertical, colour, hollow):
    img = Image(7, 15) if vertical else Image(15, 7)
    if vertical:
        img.rect(1, 0, 6, 15, SOCKET)
        if not hollow:
            img.rect(2, 1, 5, 14, colour)
        else:
            img.rect(2, 1, 5, 14, (200, 200, 200))
    else:
        img.rect(0, 1, 15, 6, SOCKET)
        if not hollow:
            img.rect(1, 2, 14, 5, colour)
        else:
            img.rect(1, 2, 14, 5, (200, 200, 200))
    return img


# area order of the ids: bottom (vertical), left (horizontal), right (horizontal), top (vertical)
for base, fill, hollow in ((401, None, True), (405, INPUT, False), (409, OUTPUT, False)):
    for k, vertical in enumerate((True, False, False, True)):
        pictures[base + k] = plug(vertical, fill, hollow)
for base, colour in ((413, BAR), (417, BAR)):
    for k, vertical in enumerate((True, False, False, True)):
        img = Image(16, 9) if vertical else Image(9, 16)  # stretched along the strip when drawn
        img.rect(0, 0, img.w, img.h, colour)
        img.frame(0, 0, img.w, img.h, (150, 120, 20))
        pictures[base + k] = img
for base, colour in ((421, MEMBER_IN), (425, MEMBER_OUT)):
    for k, vertical in enumerate((True, False, False, True)):
        pictures[base + k] = plug(vertical, colour, False)

# Box frames: a border around the body; the inside stays transparent so the node colour shows.
COLUMN = [(112, 79), (112, 159), (112, 319)]
ROW = [(97, 94), (159, 94), (319, 94)]
# First id of each area's cells by size class: bottom, top, right, left.
FRAME_CELLS = {'bottom': (601, 607, 613), 'top': (604, 610, 616), 'right': (619, 625, 631), 'left': (622, 628, 634)}


def box_frame(size, border, notch):
    w, h = size
    img = Image(w, h)
    img.frame(0, 0, w, h, border, 2)
    img.rect(4, 19, w - 4, 20, border)  # under the name
    if notch:  # the word-clock box with inputs: a mark by its input area
        img.rect(w - 8, 24, w - 4, 28, border)
    return img


for area, ids in FRAME_CELLS.items():
    for sc, first in enumerate(ids):
        size = COLUMN[sc] if area in ('left', 'right') else ROW[sc]
        for offset, border, notch in ((0, (20, 40, 110), True), (1, (35, 35, 35), False), (2, (90, 30, 110), False)):
            pictures[first + offset] = box_frame(size, border, notch)
            pictures[first + offset + 40] = box_frame(size, (150, 150, 150), notch)
pictures[600] = Image(1, 1)  # the body itself: all transparent, the paint attachment shows the colour

# Presence on the network.
img = Image(12, 12, (255, 255, 255))
img.disc(6, 6, 5, (30, 160, 50))
pictures[678] = img
img = Image(12, 12, (255, 255, 255))
img.disc(6, 6, 5, (200, 30, 30))
img.rect(3, 5, 9, 7, (255, 255, 255))
pictures[679] = img

# Node icons by category: other, computer, mixer, synthesizer, interface.
def icon(kind):
    img = Image(32, 32, (235, 235, 235))
    img.frame(0, 0, 32, 32, (60, 60, 60))
    ink = (40, 40, 40)
    if kind == 0:
        img.disc(16, 16, 8, ink)
    elif kind == 1:
        img.rect(6, 6, 26, 20, ink)
        img.rect(8, 8, 24, 18, (120, 170, 230))
        img.rect(12, 22, 20, 26, ink)
    elif kind == 2:
        for x in (8, 14, 20, 26):
            img.rect(x - 1, 5, x + 1, 27, ink)
            img.rect(x - 3, 10 + (x % 7) * 2, x + 3, 14 + (x % 7) * 2, (200, 60, 60))
    elif kind == 3:
        img.rect(3, 12, 29, 27, ink)
        for x in range(5, 28, 4):
            img.rect(x, 14, x + 3, 26, (255, 255, 255))
    else:
        for y in (9, 16, 23):
            img.rect(6, y - 2, 26, y + 2, ink)
            img.disc(10, y, 1.5, (60, 200, 80))
    return img


for n in range(5):
    pictures[300 + n] = icon(n)

# Row markers of the plug selector.
def marker(fill, ring):
    img = Image(12, 12, (255, 255, 255))
    if fill is not None:
        img.disc(6, 6, 5, fill)
    img.ring(6, 6, 5.5, ring)
    return img


pictures[210] = marker(None, (90, 90, 90))
pictures[211] = marker((40, 90, 220), (20, 40, 120))
pictures[212] = marker(INPUT, (20, 90, 30))
pictures[213] = marker(None, (90, 90, 90))
pictures[214] = marker((40, 90, 220), (20, 40, 120))
pictures[215] = marker(OUTPUT, (140, 80, 10))

# Colour icons of the identify and master buttons (18 x 18).
def button(face, letter, ink):
    img = Image(18, 18, face)
    img.frame(0, 0, 18, 18, (50, 50, 50))
    if letter:
        rows = GLYPHS[letter]
        img.glyph(rows, (18 - len(rows[0]) * 2) // 2, 4, ink, 2)
    return img


icons[200] = button((90, 90, 90), None, (0, 0, 0))
icons[201] = button((250, 230, 120), 'i', (60, 50, 0))
icons[202] = button((250, 170, 60), 'M', (60, 30, 0))
icons[203] = button((170, 200, 240), 'S', (10, 30, 70))
icons[204] = button((190, 190, 190), 'i', (120, 120, 120))
icons[205] = button((190, 190, 190), 'M', (120, 120, 120))

entries = []
for pid, img in sorted(pictures.items()):
    img.png('pict%d.png' % pid)
    entries.append('pict%d.png' % pid)
for cid, img in sorted(icons.items()):
    img.png('cicn%d.png' % cid)
    entries.append('cicn%d.png' % cid)
with open('nodes.qrc', 'w') as f:
    f.write('<!DOCTYPE RCC><RCC version="1.0">\n<qresource prefix="/nodes">\n')
    for name in entries:
        f.write('  <file>%s</file>\n' % name)
    f.write('</qresource>\n</RCC>\n')
