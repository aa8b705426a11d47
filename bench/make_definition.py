#!/usr/bin/env python3
"""Writes a gallery definition file for bench/definition_read.sh.

  make_definition.py pictures N lines|oneline FILE
  make_definition.py attributes N FILE      # N attributes on the root tag
  make_definition.py repeats N FILE         # one setting given N times, one line
"""
import sys

HEAD = ('<?xml version="1.0" encoding="UTF-8" ?>\n<quillory>\n<head>\n'
        '<gallery-name>Bench</gallery-name>\n<dest-dir>out</dest-dir>\n'
        '<thumb-width>150</thumb-width>\n</head>\n')


def picture(i):
    return ('<image index="%d">\n<filename>photos/p%05d.jpg</filename>\n'
            '<caption>Bild %d</caption>\n'
            '<description xml:space="preserve">Ein Bild &amp; sein Text.</description>\n'
            '<dest-thumb-filename>t%05d.jpg</dest-thumb-filename>\n'
            '<last-thumb-width>150</last-thumb-width>\n</image>\n' % (i, i, i, i))


def main():
    kind = sys.argv[1]
    n = int(sys.argv[2])
    if kind == 'pictures':
        text = HEAD + '<data>\n' + ''.join(picture(i) for i in range(n)) + '</data>\n</quillory>\n'
        if sys.argv[3] == 'oneline':
            text = text.replace('\n', '')
        out = sys.argv[4]
    elif kind == 'attributes':
        attrs = ''.join(' a%d="v%d"' % (i, i) for i in range(n))
        text = HEAD.replace('<quillory>', '<quillory' + attrs + '>') + '</quillory>\n'
        out = sys.argv[3]
    elif kind == 'repeats':
        text = (HEAD.replace('\n', '').replace('</head>', '<thumb-width>150</thumb-width>' * n + '</head>')
                + '</quillory>')
        out = sys.argv[3]
    else:
        raise SystemExit('unknown kind ' + kind)
    with open(out, 'w', encoding='utf-8') as f:
        f.write(text)


main()
