#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target: small valid files of each
format (and a few near misses), from which the fuzzer starts.
Run from anywhere: python3 fuzz/corpus/make.py (needs ImageMagick)."""
import importlib.util
import os
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
spec = importlib.util.spec_from_file_location('regress', os.path.join(HERE, '..', 'regress', 'make.py'))
r = importlib.util.module_from_spec(spec)
spec.loader.exec_module(r)


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def picture(fmt, size='5x3', extra=()):
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, 'p.' + fmt)
        subprocess.run(['convert', '-size', size, 'gradient:red-blue', *extra, out], check=True)
        return open(out, 'rb').read()


def cp932(path, lines=None):
    text = open(path, encoding='utf-8').read().splitlines()
    if lines:
        text = text[:lines]
    return '\r\n'.join(text).encode('cp932') + b'\r\n'


def main():
    bmp24 = picture('bmp', extra=['-type', 'TrueColor'])
    bmp8 = picture('bmp', extra=['-type', 'Palette'])
    jpg = picture('jpg', '8x8')
    gif = picture('gif')
    png = picture('png')
    png_alpha = picture('png', extra=['-alpha', 'set', '-channel', 'A', '-evaluate', 'set', '50%'])
    for name, t, data in [('bmp24', r.BMP, bmp24), ('bmp8', r.BMP, bmp8), ('jpg', r.JPG, jpg),
                          ('gif', r.GIF, gif), ('png', r.PNG, png), ('png-alpha', r.PNG, png_alpha),
                          ('rle8', r.BMP, r.bmp_rle(4, 2, rle=b'\x02\x01\x00\x00\x00\x03\x01\x02\x03\x00\x00\x01'))]:
        write('fuzz_picture', name + '.bin', bytes([t]) + data)

    # Documents that open.
    write('fuzz_document', 'shape.tda', r.document(front=[(r.SHAPE, r.shape_body())]))
    write('fuzz_document', 'image-png.tda', r.document(front=[(r.IMAGE, r.image_body(png, r.PNG))]))
    write('fuzz_document', 'image-gif.tda', r.document(front=[(r.IMAGE, r.image_body(gif, r.GIF))]))
    write('fuzz_document', 'v1-background-bmp.tda', r.document(1, back_picture=bmp24))
    write('fuzz_document', 'v6-background-jpg.tda', r.document(6, back_picture=jpg))
    write('fuzz_document', 'cards-2x5.tda',
          r.document(front=[(r.SHAPE, r.shape_body(width=300, height=200))],
                     paper_block=r.paper(2100, 2970, 2, 5, 910, 550)))

    write('fuzz_clipboard', 'shape.bin', r.payload([(r.SHAPE, r.shape_body())]))
    write('fuzz_clipboard', 'image-and-shape.bin',
          r.payload([(r.IMAGE, r.image_body(png, r.PNG)), (r.SHAPE, r.shape_body(left=-50))]))

    # Sheet files: header, then painter operations in QDataStream form.
    def be_d(*v): return b''.join(struct.pack('>d', x) for x in v)
    head = b'VLMSHEET' + struct.pack('>Iiiii', 2, 300, 300, 2480, 3508)
    ops = [bytes([15]) + be_d(10, 10, 100, 50),                    # ellipse
           bytes([12]) + be_d(0.5),                                 # opacity
           bytes([13]) + struct.pack('>I', 2) + be_d(0, 0, 20, 20),  # one rectangle
           bytes([7]) + b'\x01',                                    # clip on
           bytes([10]) + struct.pack('>i', 1)]                      # hints
    write('fuzz_sheet', 'empty.sheet', head + struct.pack('>I', 0))
    write('fuzz_sheet', 'shapes.sheet', head + struct.pack('>I', len(ops)) + b''.join(ops))

    ini = '[MainForm]\r\nLeft=10\r\nTop=0x20\r\nToolBar=1\r\n; note\r\n\r\n[Font]\r\nName=ＭＳ 明朝\r\n'
    write('fuzz_settings_ini', 'settings.ini', ini.encode('cp932'))
    write('fuzz_settings_ini', 'settings-utf8.ini', ini.encode('utf-8'))
    write('fuzz_messages', 'outmessage.txt',
          cp932(os.path.join(ROOT, 'data', 'settings', 'outmessage.txt.utf8')))
    # Both encodings the reader takes.
    write('fuzz_font_aliases', 'fontalias.txt',
          cp932(os.path.join(ROOT, 'data', 'settings', 'fontalias.txt')))
    write('fuzz_font_aliases', 'fontalias-utf8.txt',
          b'\xef\xbb\xbf' + open(os.path.join(ROOT, 'data', 'settings', 'fontalias.txt'), 'rb').read())
    holidays = os.path.join(ROOT, 'data', 'HolidayList', 'holiday.dat')
    if os.path.exists(holidays):
        write('fuzz_holidays', 'holiday.dat', b'\r\n'.join(open(holidays, 'rb').read().splitlines()[:30]) + b'\r\n')
    else:
        write('fuzz_holidays', 'holiday.dat', b'20260101\r\n20260112\r\n20260211\r\n')
    jpegs = [picture('jpg', '6x4'), picture('jpg', '3x3')]
    write('fuzz_side_images', 'two.ims',
          struct.pack('<i', 2) + b''.join(struct.pack('<q', len(j)) + j for j in jpegs))
    write('fuzz_printer_choice', 'choice.dat', struct.pack('<iiii', 0xFFA9, 1, 3, 0xFFA8))
    write('fuzz_printer_choice', 'none.dat', struct.pack('<iiii', 0xFFA9, 1, -1, 0xFFA8))


if __name__ == '__main__':
    main()
