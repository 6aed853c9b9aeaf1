/* UTF-8 <-> UTF-16 with iconv's contract: on E2BIG, EILSEQ or EINVAL the pointers stop after
   the last whole character converted, so a caller can grow its buffer and go on. */
#include "iconv.h"

#include <errno.h>
#include <string.h>

/* These values index both dimensions of conversions, so its size of 3 must match their number. */
enum { kUtf8, kUtf16Le, kUtf16Be };

/* One handle per direction; no state is kept between calls, since neither side of these
   pairs has shift states. */
static int conversions[3][3];

static int encodingOf(const char* name) {
    if (strcmp(name, "UTF-8") == 0) return kUtf8;
    if (strcmp(name, "UTF-16LE") == 0) return kUtf16Le;
    if (strcmp(name, "UTF-16BE") == 0) return kUtf16Be;
    return -1;
}

iconv_t iconv_open(const char* to_code, const char* from_code) {
    const int to = encodingOf(to_code);
    const int from = encodingOf(from_code);
    /* Exactly one side must be UTF-8: this turns away unknown names, UTF-8 to UTF-8, and UTF-16 to
       UTF-16 in either byte order. */
    if (to < 0 || from < 0 || (to == kUtf8) == (from == kUtf8)) {
        errno = EINVAL;
        return (iconv_t)-1;
    }
    /* The cell's address is the handle; its content is never read. UTF-8 to UTF-16LE gives cell
       [1][0]. */
    return &conversions[to][from];
}

int iconv_close(iconv_t cd) {
    (void)cd;
    /* The handle points into a static table, so there is nothing to free. */
    return 0;
}

/* Reads one code point; returns the bytes used, 0 when the input ends inside it, -1 when it is
   not valid. */
static int readUtf8(const unsigned char* p, size_t left, unsigned long* point) {
    int length;
    unsigned long value;
    if (p[0] < 0x80) {
        *point = p[0];
        return 1;
    }
    if ((p[0] & 0xE0) == 0xC0) {
        length = 2;
        value = p[0] & 0x1F;
    } else if ((p[0] & 0xF0) == 0xE0) {
        length = 3;
        value = p[0] & 0x0F;
    } else if ((p[0] & 0xF8) == 0xF0) {
        length = 4;
        value = p[0] & 0x07;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        /* Checked byte by byte, so a wrong byte is reported before a missing one: E2 82 at the end
           of the input gives 0, but E2 41 gives -1. */
        if ((size_t)i >= left) return 0;
        if ((p[i] & 0xC0) != 0x80) return -1;
        value = (value << 6) | (p[i] & 0x3F);
    }
    /* Indexed by length, the least value that needs that many bytes. It rejects overlong forms: C0
       80 decodes to 0, below 0x80. Surrogate values are refused too, as they are not characters. */
    static const unsigned long smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return -1;
    *point = value;
    return length;
}

static int writeUtf8(unsigned long point, unsigned char* p, size_t left) {
    const int length = point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
    /* Tested before any byte is written, so a character is never left half stored. */
    if ((size_t)length > left) return 0;
    if (length == 1) {
        p[0] = (unsigned char)point;
        return 1;
    }
    static const unsigned char lead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
    /* Fills from the last byte back, six bits at a time. 0x20AC gives AC, then 82, and the
       remaining 2 joins the lead as E2. */
    for (int i = length - 1; i > 0; --i) {
        p[i] = (unsigned char)(0x80 | (point & 0x3F));
        point >>= 6;
    }
    p[0] = (unsigned char)(lead[length] | point);
    return length;
}

static unsigned unit(const unsigned char* p, int bigEndian) {
    return bigEndian ? (unsigned)(p[0] << 8 | p[1]) : (unsigned)(p[1] << 8 | p[0]);
}

static void putUnit(unsigned value, unsigned char* p, int bigEndian) {
    p[bigEndian ? 0 : 1] = (unsigned char)(value >> 8);
    p[bigEndian ? 1 : 0] = (unsigned char)(value & 0xFF);
}

static int readUtf16(const unsigned char* p, size_t left, int bigEndian, unsigned long* point) {
    if (left < 2) return 0;
    const unsigned first = unit(p, bigEndian);
    /* A low surrogate cannot come first; after a high one it is consumed below as part of the
       pair. */
    if (first >= 0xDC00 && first <= 0xDFFF) return -1;
    if (first < 0xD800 || first > 0xDBFF) {
        *point = first;
        return 2;
    }
    /* A high surrogate at the end of the input is incomplete, not invalid. */
    if (left < 4) return 0;
    const unsigned second = unit(p + 2, bigEndian);
    if (second < 0xDC00 || second > 0xDFFF) return -1;
    *point = 0x10000 + (((unsigned long)(first - 0xD800) << 10) | (second - 0xDC00));
    return 4;
}

static int writeUtf16(unsigned long point, unsigned char* p, size_t left, int bigEndian) {
    if (point < 0x10000) {
        if (left < 2) return 0;
        putUnit((unsigned)point, p, bigEndian);
        return 2;
    }
    if (left < 4) return 0;
    /* Leaves 20 bits, ten for each surrogate: 0x1F600 becomes 0xF600, which splits into 0x3D and
       0x200 and is stored as D83D DE00. */
    point -= 0x10000;
    putUnit((unsigned)(0xD800 + (point >> 10)), p, bigEndian);
    putUnit((unsigned)(0xDC00 + (point & 0x3FF)), p + 2, bigEndian);
    return 4;
}

size_t iconv(iconv_t cd, const char** in, size_t* in_left, char** out, size_t* out_left) {
    if (in == NULL || *in == NULL) return 0; /* reset: there is no state */
    /* Undoes the handle from iconv_open: cell [1][0] is index 3, giving to 1 and from 0. */
    const int index = (int)((int*)cd - &conversions[0][0]);
    const int to = index / 3;
    const int from = index % 3;
    while (*in_left > 0) {
        const unsigned char* source = (const unsigned char*)*in;
        unsigned char* target = (unsigned char*)*out;
        unsigned long point = 0;
        const int read = from == kUtf8 ? readUtf8(source, *in_left, &point)
                                       : readUtf16(source, *in_left, from == kUtf16Be, &point);
        /* Input that ends inside a character gives EINVAL, so the caller can keep the tail and add
           more bytes; EILSEQ means the bytes themselves are wrong. */
        if (read <= 0) {
            errno = read == 0 ? EINVAL : EILSEQ;
            return (size_t)-1;
        }
        const int written = to == kUtf8 ? writeUtf8(point, target, *out_left)
                                        : writeUtf16(point, target, *out_left, to == kUtf16Be);
        /* The input has not been advanced yet, so the next call reads this character again.
           Pointers and counts move only once both halves have succeeded. */
        if (written == 0) {
            errno = E2BIG;
            return (size_t)-1;
        }
        *in += read;
        *in_left -= (size_t)read;
        *out += written;
        *out_left -= (size_t)written;
    }
    return 0;
}
