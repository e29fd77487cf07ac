#!/usr/bin/env python3
"""Writes the regression files: small hostile inputs that once cost
gigabytes, minutes or a lost picture. Each goes to the folder of the fuzz
target that reads it; the replay of these folders runs in the test build.
Run from anywhere: python3 fuzz/regress/make.py"""
import os
import sqlite3
import struct
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
I32_MAX = 2**31 - 1


def i32(v): return struct.pack('<i', v)
def u32(v): return struct.pack('<I', v)
def i64(v): return struct.pack('<q', v)
def u16(v): return struct.pack('<H', v)
def flag(v): return i32(1 if v else 0)
def enum(v): return i32(v)
def color(v): return i64(v)


def bmp_rle(width, height, bits=8, rle=b'\x00\x01'):
    """An RLE BMP of any claimed size whose data is only `rle`."""
    colours = 2
    table = b'\x00\x00\x00\x00\xff\xff\xff\x00'
    off = 14 + 40 + len(table)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 1 if bits == 8 else 2,
                       len(rle), 3780, 3780, colours, 0)
    size = off + len(rle)
    return b'BM' + u32(size) + u16(0) + u16(0) + u32(off) + info + table + rle


def gif_far_frame(left=16000, top=16000):
    """A 1 x 1 GIF whose one pixel sits far outside its 1 x 1 screen."""
    head = b'GIF89a' + u16(1) + u16(1) + bytes([0x80, 0, 0]) + b'\x00\x00\x00\xff\xff\xff'
    desc = b'\x2c' + u16(left) + u16(top) + u16(1) + u16(1) + b'\x00'
    data = b'\x02' + b'\x02\x44\x01' + b'\x00'
    return head + desc + data + b'\x3b'


def paper(xsize=2100, ysize=2970, xcount=1, ycount=1, objx=None, objy=None):
    objx = xsize if objx is None else objx
    objy = ysize if objy is None else objy
    v = [0, 0, 0, 0, xsize, ysize, 0, 0, 0, 0, 0, 0, xcount, ycount, objx, objy]
    return b''.join(i32(x) for x in v)


def base(left=100, top=100, width=500, height=400):
    return i32(left) + i32(top) + i32(width) + i32(height) + flag(1) + flag(0) + flag(0)


def image_body(picture, type_tag, **geometry):
    b = base(**geometry) + flag(1) + flag(1) + flag(1) + enum(type_tag)
    b += i64(len(picture)) + picture + color(0x808080)
    b += i32(0) * 4 + flag(0) + flag(0) + i32(0) * 4
    return b


def shape_body(**geometry):
    return base(**geometry) + enum(0) + color(0) + enum(0) + i32(1) + color(0xFFFFFF) + enum(0) + i32(0)


def document(version=6, front=(), back_picture=None, paper_block=None):
    """A document of save form 0 with the given front objects
    ((kind, body) pairs) and optionally a background picture's bytes."""
    d = i32(65489) + i32(version) + i32(0)
    d += paper_block if paper_block is not None else paper()
    if version >= 3:
        d += i32(0)
    d += i32(0) + i32(0) + i32(0)  # print mode, two empty record file names
    if back_picture is None:
        d += i32(0)
    else:
        d += i32(1) + flag(1) + i64(len(back_picture)) + back_picture
    d += i32(len(front))
    for kind, body in front:
        d += i32(kind) + i64(len(body)) + body
    d += i32(65518) + i32(0) + i32(0) + i32(65491)
    return d


def payload(objects):
    p = i32(65535) + i32(len(objects))
    for kind, body in objects:
        p += i32(kind) + body
    return p + i32(65534)


def sheet(*ops):
    """A sheet file of the page store: mark, version, resolution, size, the
    commands (big-endian, as Qt's data streams write them)."""
    return (b'VLMSHEET' + struct.pack('>Iiiii', 3, 300, 300, 2480, 3508) +
            struct.pack('>I', len(ops)) + b''.join(ops))


def be_d(*v): return b''.join(struct.pack('>d', x) for x in v)
def be_color(r, g, b): return struct.pack('>bHHHHH', 1, 0xffff, r * 257, g * 257, b * 257, 0)
def be_transform(): return be_d(1, 0, 0, 0, 1, 0, 0, 0, 1)


def sheet_bombs():
    huge = 0x40310000
    brush = struct.pack('>i', 1) + be_color(255, 0, 0) + be_transform()
    return [
        ('polygon-count-1077936128.sheet', bytes([18]) + struct.pack('>I', huge) + be_d(1, 2)),
        ('path-count-1077936128.sheet', bytes([16]) + struct.pack('>ii', huge, 0) + be_d(1, 1)),
        ('region-count-1077936128.sheet', bytes([8]) + struct.pack('>Iiiii', huge, 0, 0, 5, 5)),
        ('pen-dashes-1077936128.sheet',
         bytes([0]) + struct.pack('>iii', 6, 0, 0) + be_d(1) + b'\x00' + be_d(2, 0) +
         struct.pack('>I', huge) + be_d(1) + brush),
        ('gradient-stops-1077936128.sheet',
         bytes([1]) + struct.pack('>i', 15) + be_color(1, 2, 3) + be_transform() +
         struct.pack('>iiiiI', 0, 0, 0, 0, huge) + be_d(0.5)),
        ('path-curve-without-control-points.sheet',
         bytes([16]) + struct.pack('>i', 2) + struct.pack('>i', 0) + be_d(0, 0) +
         struct.pack('>i', 2) + be_d(5, 5) + struct.pack('>ii', 0, 0)),
    ]


def sqlite_file(*statements, rows=()):
    """The bytes of a small SQLite database made by the statements; rows
    go into the table history as (CreateDate, FileNumber, FileName, FilePath)."""
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, 'h.sqlite')
        c = sqlite3.connect(path)
        c.execute('PRAGMA page_size=512')
        for s in statements:
            c.execute(s)
        for r in rows:
            c.execute('INSERT INTO history VALUES (?, ?, ?, ?)', r)
        c.commit()
        c.close()
        return open(path, 'rb').read()


HISTORY_TABLE = ('CREATE TABLE history (CreateDate TEXT, FileNumber TEXT, FileName TEXT, '
                 'FilePath TEXT)')


def card_line(*figures, maker='M', name='P'):
    return (maker + ',' + name + ',' + ','.join(str(f) for f in figures) + '\r\n').encode('cp932')


def glabels_sheet(nx, ny, width='210mm', height='297mm', cell='1mm', pitch='1.5mm'):
    return ('<?xml version="1.0"?>\n<Glabels-templates>\n'
            '  <Template brand="Acme" part="BIG" size="Other" width="%s" height="%s">\n'
            '    <Label-rectangle id="0" width="%s" height="%s">\n'
            '      <Layout nx="%d" ny="%d" x0="1mm" y0="1mm" dx="%s" dy="%s"/>\n'
            '    </Label-rectangle>\n  </Template>\n</Glabels-templates>\n'
            % (width, height, cell, cell, nx, ny, pitch, pitch)).encode()


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


IMAGE, SHAPE = 1, 3
BMP, JPG, GIF, PNG = 0, 1, 2, 3

def main():
    # Pictures: the first byte picks the decoder.
    write('fuzz_picture', 'rle8-32768x32768.bin', bytes([BMP]) + bmp_rle(32768, 32768))
    write('fuzz_picture', 'rle4-65536x32768.bin', bytes([BMP]) + bmp_rle(65536, 32768, bits=4))
    write('fuzz_picture', 'rle8-8x100000000.bin', bytes([BMP]) + bmp_rle(8, 100000000))
    write('fuzz_picture', 'rle8-0xINTMAX.bin', bytes([BMP]) + bmp_rle(0, I32_MAX))
    write('fuzz_picture', 'rle8-16500x16500.bin', bytes([BMP]) + bmp_rle(16500, 16500))
    write('fuzz_picture', 'gif-frame-at-16000.bin', bytes([GIF]) + gif_far_frame())

    # Documents.
    write('fuzz_document', 'v1-background-16500.tda', document(1, back_picture=bmp_rle(16500, 16500)))
    write('fuzz_document', 'image-rle8-32768.tda',
          document(front=[(IMAGE, image_body(bmp_rle(32768, 32768), BMP))]))
    write('fuzz_document', 'background-rle4-65536x32768.tda',
          document(1, back_picture=bmp_rle(65536, 32768, bits=4)))
    write('fuzz_document', 'four-far-gif-frames.tda',
          document(front=[(IMAGE, image_body(gif_far_frame(), GIF)) for _ in range(4)]))
    write('fuzz_document', 'image-intmax-size.tda',
          document(front=[(IMAGE, image_body(b'', BMP, width=I32_MAX, height=I32_MAX))]))
    write('fuzz_document', 'shape-intmax-position.tda',
          document(front=[(SHAPE, shape_body(left=I32_MAX, top=I32_MAX))]))
    write('fuzz_document', 'paper-10m.tda', document(paper_block=paper(100000, 100000)))
    write('fuzz_document', 'sheet-1000x1000-cells.tda',
          document(paper_block=paper(2100, 2970, 1000, 1000, 10, 10)))
    write('fuzz_document', 'sheet-100x100-cells.tda',
          document(paper_block=paper(2100, 2970, 100, 100, 20, 20)))
    for tag in (200, 255):
        write('fuzz_document', 'picture-type-%d.tda' % tag,
              document(front=[(IMAGE, image_body(gif_far_frame(0, 0), tag))]))
    # Three pictures of 49 megapixels each: every one within the picture limit,
    # together over the document's.
    write('fuzz_document', 'three-49mp-pictures.tda',
          document(front=[(IMAGE, image_body(bmp_rle(7000, 7000), BMP)) for _ in range(3)]))

    # Clipboard payloads.
    write('fuzz_clipboard', 'shape-intmax-position.bin',
          payload([(SHAPE, shape_body(left=I32_MAX, top=I32_MAX, width=I32_MAX, height=I32_MAX))]))
    write('fuzz_clipboard', 'image-rle8-32768.bin',
          payload([(IMAGE, image_body(bmp_rle(32768, 32768), BMP))]))

    # Holiday list: a trailing blank line, and a bad line among good ones.
    # Sheet files of the page store whose counts claim billions of items.
    # The first is what a fuzzer found (a polygon count read as is), written
    # in the current sheet layout.
    for name, op in sheet_bombs():
        write('fuzz_sheet', name, sheet(op))

    write('fuzz_holidays', 'trailing-blank-line.dat', b'20260101\r\n20260112\r\n\r\n')
    write('fuzz_holidays', 'bad-line.dat', b'20260101\r\nxxxxyyzz\r\n20260211\r\n')

    # Record files (the first byte picks the separator: odd for commas) and
    # field files with CP932 lead bytes that have no trail byte: before a
    # separator, a quote, a line break and the end; a pair no character has
    # whose second byte is a backslash; broken UTF-8 after a byte order mark.
    write('fuzz_records', 'lead-before-separators.csv',
          b'\x01' + b'k,\x82,v\r\nk,\x85\\,w\x82')
    write('fuzz_records', 'lead-before-quotes-and-cr.csv',
          b'\x01' + b'k,"a\x82",\x82"b"\x82\r\x82')
    write('fuzz_records', 'lead-before-tab.tab', b'\x00' + b'k\t\x82\tv\n')
    write('fuzz_records', 'bom-broken-utf8.csv', b'\x01' + b'\xef\xbb\xbfk,\xe3\x81,\xed\xa0\x80\n')
    write('fuzz_field_files', 'zero-byte.csv', b'a\r\nb\x00c\r\n')
    write('fuzz_field_files', 'lead-before-breaks.csv', b'a\x82\r\nb\xe0\nc\x82\rd\x82')
    write('fuzz_field_files', 'newlines-only.csv', b'\n' * 1000)
    write('fuzz_field_files', 'bom-broken-utf8.csv', b'\xef\xbb\xbfa\xe3\x81\nb\xed\xa0\x80')
    # Card paper lists whose sheets once went on to be drawn: a hundred
    # thousand cells each way (gigabytes of drawing), a sheet of the largest
    # int in tenths of mm (a PDF page of 6e8 points), and 20 x 21 cells,
    # over the limit of 400 a sheet.
    write('fuzz_card_papers', 'cells-100000x100000.cdd',
          card_line(1, 0, 1, 2100, 2970, 0, 0, 0, 0, 0, 0, 100000, 100000, 1, 1))
    write('fuzz_card_papers', 'sheet-intmax.cdd',
          card_line(1, 0, 1, I32_MAX, I32_MAX, 0, 0, 0, 0, 0, 0, 2, 2, I32_MAX, I32_MAX))
    write('fuzz_card_papers', 'cells-20x21.cdd',
          card_line(1, 0, 1, 2100, 2970, 0, 0, 0, 0, 0, 0, 20, 21, 100, 100))
    # gLabels sheets of 100 x 100 cells, and of a sheet 90 m long.
    write('fuzz_glabels', 'cells-100x100.xml', glabels_sheet(100, 100))
    write('fuzz_glabels', 'sheet-90m.xml', glabels_sheet(2, 2, width='90000mm', height='90000mm'))

    # History files that once ran without end or are not a history: a
    # history that is a recursive view (it read rows until memory ran out),
    # a table with a trigger, a computed column that makes a 100 MB value,
    # an empty file.
    write('fuzz_history', 'recursive-view.sqlite', sqlite_file(
        'CREATE VIEW history AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) '
        'SELECT n AS CreateDate, n AS FileNumber, n AS FileName, n AS FilePath FROM r'))
    # The same sorted: no row comes before all are made, so only a bound on
    # the steps of a query stops it.
    write('fuzz_history', 'sorted-recursive-view.sqlite', sqlite_file(
        'CREATE VIEW history AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) '
        'SELECT n AS CreateDate, n AS FileNumber, n AS FileName, n AS FilePath FROM r '
        'ORDER BY n DESC'))
    write('fuzz_history', 'trigger.sqlite', sqlite_file(
        HISTORY_TABLE, 'CREATE TRIGGER t AFTER INSERT ON history BEGIN SELECT 1; END'))
    write('fuzz_history', 'computed-column.sqlite', sqlite_file(
        "CREATE TABLE history (CreateDate TEXT, FileNumber TEXT, FileName TEXT, "
        "FilePath AS (printf('%.*c', 100000000, 'x')))",
        "INSERT INTO history VALUES ('d', 'n', 'name')"))
    write('fuzz_history', 'empty.sqlite', b'')


if __name__ == '__main__':
    main()
