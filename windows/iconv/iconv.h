/* The part of iconv that poppler's C++ binding uses on Windows, where MinGW has none:
   UTF-8 to and from UTF-16 (little- or big-endian). Any other pair fails to open (EINVAL). */
#ifndef SORRELIN_ICONV_SHIM_H
#define SORRELIN_ICONV_SHIM_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* iconv_t;

iconv_t iconv_open(const char* to_code, const char* from_code);
size_t iconv(iconv_t cd, const char** in, size_t* in_left, char** out, size_t* out_left);
int iconv_close(iconv_t cd);

#ifdef __cplusplus
}
#endif

#endif
