// Build-time helper: rasterises the 256 code page 437 glyphs of an 8 x 16 font with FreeType
// and writes them as a C++ table of 16 bytes a glyph (bit 7 is the leftmost pixel).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>

#include "base/codepage437.h"

namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 16;

[[noreturn]] void Fail(const char* what, const char* detail) {
  std::fprintf(stderr, "glyph_table: %s: %s\n", what, detail);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage", "glyph_table FONT.ttf OUTPUT.cpp");
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0) Fail("FreeType", "cannot start");
  if (FT_New_Face(library, argv[1], 0, &face) != 0) Fail("cannot read font", argv[1]);
  if (FT_Set_Pixel_Sizes(face, 0, kHeight) != 0) Fail("font has no 8 x 16 size", argv[1]);
  const int baseline = static_cast<int>(face->size->metrics.ascender >> 6);

  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) Fail("cannot write", argv[2]);
  std::fprintf(out, "// Generated from %s at build time; do not edit.\n", argv[1]);
  std::fprintf(out, "#include \"base/glyphs.h\"\n\nnamespace base {\n\n");
  std::fprintf(out, "const std::uint8_t kGlyphRows[256][16] = {\n");
  for (int code = 0; code < 256; ++code) {
    unsigned char rows[kHeight] = {};
    const char32_t point = base::UnicodeOfCode(static_cast<std::uint8_t>(code));
    const FT_UInt index = FT_Get_Char_Index(face, point);
    if (code != 0 && index != 0 &&
        FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
      const FT_Bitmap& bitmap = face->glyph->bitmap;
      const int left = face->glyph->bitmap_left;
      const int top = baseline - face->glyph->bitmap_top;
      for (unsigned y = 0; y < bitmap.rows; ++y) {
        const int row = top + static_cast<int>(y);
        if (row < 0 || row >= kHeight) continue;
        for (unsigned x = 0; x < bitmap.width; ++x) {
          const int column = left + static_cast<int>(x);
          if (column < 0 || column >= kWidth) continue;
          const unsigned char* line = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
          const bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (line[x / 8] >> (7 - x % 8)) & 1
                                                                  : line[x] >= 128;
          if (on) rows[row] |= static_cast<unsigned char>(0x80 >> column);
        }
      }
    }
    std::fprintf(out, "    {");
    for (int y = 0; y < kHeight; ++y) std::fprintf(out, "0x%02X%s", rows[y], y + 1 < kHeight ? "," : "");
    std::fprintf(out, "},\n");
  }
  std::fprintf(out, "};\n\n}  // namespace base\n");
  if (std::fclose(out) != 0) Fail("cannot write", argv[2]);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 0;
}
