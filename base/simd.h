// Whether the sixteen-bytes-at-a-time paths are built: with SSE2 (x86-64, and the browser
// build's WebAssembly SIMD), unless ZOVAVERE_NO_SIMD asks for the portable paths that every
// other processor runs.
#pragma once

#if defined(__SSE2__) && !defined(ZOVAVERE_NO_SIMD)
#define ZOVAVERE_SSE2 1
#include <emmintrin.h>
#else
#define ZOVAVERE_SSE2 0
#endif
