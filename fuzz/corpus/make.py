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


GLABELS_SIZES = '''<?xml version="1.0"?>
<Glabels-paper-sizes>
  <Paper-size id="A4" _name="A4" width="210mm" height="297mm"/>
  <Paper-size id="US-Letter" _name="US Letter" width="8.5in" height="11in"/>
</Glabels-paper-sizes>
'''

GLABELS_TEMPLATES = '''<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Acme" part="L12" size="A4" _description="Address labels">
    <Meta category="label"/>
    <Label-rectangle id="0" width="86.4mm" height="42.3mm" round="0mm">
      <Layout nx="2" ny="6" x0="18.6mm" y0="21.6mm" dx="86.4mm" dy="42.3mm"/>
    </Label-rectangle>
  </Template>
  <Template brand="Acme" part="L12B" equiv="L12"/>
  <Template brand="Acme" part="CD" size="A4" _description="CD labels">
    <Label-cd id="0" radius="58.5mm" hole="20mm">
      <Layout nx="1" ny="2" x0="46.5mm" y0="21.5mm" dx="0mm" dy="137mm"/>
    </Label-cd>
  </Template>
  <Template brand="Bolt" part="C10" size="Other" width="8.5in" height="11in" _description="Cards">
    <Label-rectangle id="0" width="3.5in" height="2in" round="0in">
      <Layout nx="2" ny="5" x0="0.75in" y0="0.5in" dx="3.5in" dy="2in"/>
    </Label-rectangle>
  </Template>
  <Template brand="Bolt" part="PT" size="US-Letter" _description="In points">
    <Label-rectangle id="0" width="144" height="72">
      <Layout nx="3" ny="2" x0="36" y0="36" dx="180" dy="90"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
'''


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


def history_seeds():
    """History files: the program's own table, an older one without the
    path column, and one whose history is a (plain) view."""
    rows = [('2027/01/02 10:00', 'a123456', '家族', 'UserData/a123456_家族.tda'),
            ('2027/01/03 11:30', '', '旅行', '/home/u/旅行.tda')]
    write('fuzz_history', 'history.sqlite', r.sqlite_file(r.HISTORY_TABLE, rows=rows))
    write('fuzz_history', 'older-table.sqlite', r.sqlite_file(
        'CREATE TABLE history (CreateDate TEXT, FileNumber TEXT, FileName TEXT)',
        "INSERT INTO history VALUES ('2020/01/01', 'b1', '古い')"))
    write('fuzz_history', 'view.sqlite', r.sqlite_file(
        'CREATE TABLE saves (CreateDate TEXT, FileNumber TEXT, FileName TEXT, FilePath TEXT)',
        "INSERT INTO saves VALUES ('2027/01/02', 'a1', 'x', 'x.tda')",
        'CREATE VIEW history AS SELECT * FROM saves'))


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

    # Sheet files: header, then painter operations (big-endian, as Qt's data
    # streams write them; pens, brushes and fonts in the store's own form).
    brush = struct.pack('>i', 1) + r.be_color(255, 0, 0) + r.be_transform()
    pen = (struct.pack('>iii', 6, 0x10, 0x40) + r.be_d(2) + b'\x00' + r.be_d(2, 0) +
           struct.pack('>I', 2) + r.be_d(4, 2) + brush)
    gradient = (struct.pack('>i', 15) + r.be_color(0, 0, 0) + r.be_transform() +
                struct.pack('>iiiiI', 0, 0, 0, 0, 2) + r.be_d(0) + r.be_color(255, 255, 255) +
                r.be_d(1) + r.be_color(0, 0, 255) + r.be_d(0, 0, 100, 100))
    desc = 'IPAGothic,12,-1,5,400,0,0,0,0,0,0,0,0,0,0,1'.encode('utf-16-be')
    font = (struct.pack('>I', len(desc)) + desc + struct.pack('>I', 0) + b'\x01' +
            struct.pack('>i', 0) + r.be_d(12) + struct.pack('>ii', -1, 0) + r.be_d(0, 0))
    text = 'Aa年'.encode('utf-16-be')
    path = (struct.pack('>i', 4) + struct.pack('>i', 0) + r.be_d(0, 0) + struct.pack('>i', 2) +
            r.be_d(10, 0) + struct.pack('>i', 3) + r.be_d(10, 10) + struct.pack('>i', 3) +
            r.be_d(0, 10) + struct.pack('>ii', 0, 0))
    ops = [bytes([15]) + r.be_d(10, 10, 100, 50),                    # ellipse
           bytes([12]) + r.be_d(0.5),                                 # opacity
           bytes([13]) + struct.pack('>I', 2) + r.be_d(0, 0, 20, 20),  # one rectangle
           bytes([7]) + b'\x01',                                    # clip on
           bytes([10]) + struct.pack('>i', 1),                       # hints
           bytes([0]) + pen,                                          # dashed pen
           bytes([1]) + gradient,                                     # gradient brush
           bytes([8]) + struct.pack('>Iiiii', 1, 0, 0, 50, 50) + struct.pack('>i', 1),  # region clip
           bytes([16]) + path,                                        # curved path
           bytes([18]) + struct.pack('>I', 3) + r.be_d(0, 0, 5, 5, 0, 5) + struct.pack('>i', 1),
           bytes([22]) + r.be_d(5, 40) + struct.pack('>I', len(text)) + text + font]
    head = b'VLMSHEET' + struct.pack('>Iiiii', 3, 300, 300, 2480, 3508)
    write('fuzz_sheet', 'empty.sheet', head + struct.pack('>I', 0))
    write('fuzz_sheet', 'shapes.sheet', head + struct.pack('>I', len(ops)) + b''.join(ops))
    # The current form: a text gives its font once (number -1), later texts
    # name it by number.
    v4 = ops[:-1] + [bytes([22]) + r.be_d(5, 40) + struct.pack('>I', len(text)) + text +
                     struct.pack('>i', -1) + font,
                     bytes([22]) + r.be_d(30, 40) + struct.pack('>I', len(text)) + text +
                     struct.pack('>i', 0)]
    head4 = b'VLMSHEET' + struct.pack('>Iiiii', 4, 300, 300, 2480, 3508)
    write('fuzz_sheet', 'shapes-v4.sheet', head4 + struct.pack('>I', len(v4)) + b''.join(v4))

    ini = '[MainForm]\r\nLeft=10\r\nTop=0x20\r\nToolBar=1\r\n; note\r\n\r\n[Font]\r\nName=ＭＳ 明朝\r\n'
    write('fuzz_settings_ini', 'settings.ini', ini.encode('cp932'))
    write('fuzz_settings_ini', 'settings-utf8.ini', ini.encode('utf-8'))
    write('fuzz_messages', 'outmessage.txt',
          cp932(os.path.join(ROOT, 'data', 'settings', 'outmessage.txt.utf8')))
    write('fuzz_card_papers', 'carddata.cdd',
          cp932(os.path.join(ROOT, 'data', 'settings', 'carddata.cdd.utf8'), lines=6))
    write('fuzz_card_papers', 'short-lines.cdd',
          'メーカー,名刺,1,0,1,2100,2970,110,140,110,140,0,0,5,2,550,910,\r\n'
          '見出し,,,\r\n,,,,,,,,,,,,,,,,\r\n'.encode('cp932'))
    write('fuzz_glabels', 'templates.xml', GLABELS_TEMPLATES.encode())
    write('fuzz_glabels', 'paper-sizes.xml', GLABELS_SIZES.encode())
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
    fields = '氏名\r\n住所\r\n電話番号\r\n'
    write('fuzz_field_files', 'fields.csv', fields.encode('cp932'))
    write('fuzz_field_files', 'fields-utf8.csv', b'\xef\xbb\xbf' + fields.encode('utf-8'))
    write('fuzz_field_files', 'blank-lines.csv', b'a\n\nb\rc')
    vcard3 = ('BEGIN:VCARD\r\nVERSION:3.0\r\nN:例田;一郎;;;\r\nFN:例田 一郎\r\n'
              'X-PHONETIC-LAST-NAME:れいだ\r\nORG:例商事\\, 株式会社;営業部\r\n'
              'item1.ADR;TYPE=WORK,PREF:;例ビル;例町1-2;例市;例県;123-4567;\r\n'
              'ADR;TYPE=HOME:;;例町9;例市;例県;765-4321;\r\nTEL;TYPE=CELL:090-0000-0000\r\n'
              'NOTE:長い\r\n  行\\n二行目\r\nBDAY:1980-01-02\r\nEND:VCARD\r\n')
    write('fuzz_vcard', 'v3.vcf', vcard3.encode('utf-8'))
    qp = ''.join('=%02X' % b for b in '例県例市例町１－２'.encode('cp932'))
    vcard21 = (b'BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=SHIFT_JIS:' + '例;花子'.encode('cp932') +
               b'\r\nSOUND;X-IRMC-N;CHARSET=SHIFT_JIS:' + 'ﾚｲ;ﾊﾅｺ'.encode('cp932') +
               b'\r\nADR;HOME;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:;;' + qp[:21].encode() +
               b'=\r\n' + qp[21:].encode() + b';;;100-0001;\r\nTEL;CELL;PREF:090\r\nEND:VCARD\r\n')
    write('fuzz_vcard', 'v21-cp932.vcf', vcard21)
    write('fuzz_vcard', 'v4.vcf', b'BEGIN:VCARD\nVERSION:4.0\nN;SORT-AS="a,b":A;B\n'
          b'TEL;VALUE=uri;TYPE="cell,pref":tel:+81\nEND:VCARD\n')
    # The first byte: 1 for an .ods content part, 0 for an .xlsx sheet and,
    # after a zero byte, its shared strings.
    write('fuzz_workbook', 'content.ods', b'\x01<office:document-content xmlns:office="urn:o" '
          b'xmlns:table="urn:t" xmlns:text="urn:x"><office:body>'
          b'<office:spreadsheet><table:table table:name="s"><table:table-row '
          b'table:number-rows-repeated="2"><table:table-cell office:value-type="string">'
          b'<text:p>a<text:s text:c="2"/>b</text:p><text:p>c</text:p></table:table-cell>'
          b'<table:covered-table-cell/><table:table-cell office:value-type="float" '
          b'office:value="3"/><table:table-cell table:number-columns-repeated="1000"/>'
          b'</table:table-row></table:table></office:spreadsheet></office:body>'
          b'</office:document-content>')
    write('fuzz_workbook', 'sheet.xlsx', b'\x00<worksheet><sheetData><row r="1"><c r="A1" t="s">'
          b'<v>0</v></c><c r="C1"><v>1.50</v></c><c r="D1" t="inlineStr"><is><r><t>x</t></r>'
          b'</is></c><c r="E1" t="b"><v>1</v></c></row><row r="3"><c r="B3" t="s"><v>1</v></c>'
          b'</row></sheetData></worksheet>\x00<sst><si><t>a</t></si><si><r><t>b</t></r>'
          b'<rPh><t>c</t></rPh></si></sst>')
    history_seeds()


if __name__ == '__main__':
    main()
