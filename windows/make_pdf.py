#!/usr/bin/env python3
"""Writes a small real PDF for the Windows smoke check: one page per argument after the file
name, each line of a page drawn in Helvetica with the WinAnsi encoding (so "é" and "ë" are
real text that a PDF reader extracts)."""
import sys


def escape(line):
    return (line.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
            .encode("cp1252"))


def write_pdf(path, pages):
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None,
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
               b"/Encoding /WinAnsiEncoding >>"]
    kids = []
    for number, text in enumerate(pages):
        # The first page also has a picture (a filled square), so that a cover made of it is
        # not blank even where no font for the text is installed.
        stream = b"0.2 0.4 0.8 rg 72 400 200 200 re f " if number == 0 else b""
        stream += b"BT /F1 14 Tf 72 720 Td 18 TL"
        for line in text.split("\n"):
            stream += b" (" + escape(line) + b") Tj T*"
        stream += b" ET"
        objects.append(b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream")
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                       b"/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>"
                       % len(objects))
        kids.append(len(objects))
    objects[1] = (b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % k for k in kids) +
                  b"] /Count %d >>" % len(kids))
    out = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


write_pdf(sys.argv[1], sys.argv[2:])
