// Build-time helper: writes the program's icon (base/icon.h) as a PNG file of one size.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/icon.h"

namespace {

// Never returns, so callers do no cleanup: an open file or libpng struct is left to process exit.
[[noreturn]] void Fail(const char* what, const char* detail) {
  std::fprintf(stderr, "icon_png: %s: %s\n", what, detail);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage", "icon_png SIZE OUTPUT.png");
  const int size = std::atoi(argv[1]);
  // atoi gives 0 for text that is not a number, so the first test rejects that too.
  if (size <= 0 || size % base::kIconGrid != 0 || size > 1024) Fail("not an icon size", argv[1]);
  const std::vector<std::uint8_t> pixels = base::IconPixels(size);

  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) Fail("cannot write", argv[2]);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // With no error callbacks set, a libpng error in any later call jumps back here and setjmp
  // returns nonzero. Testing info first keeps png_jmpbuf off a null png.
  if (info == nullptr || setjmp(png_jmpbuf(png))) Fail("libpng failed on", argv[2]);
  png_init_io(png, file);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) {
    // Rows are packed RGBA: at size 32, row 2 starts at byte 256.
    png_write_row(png, &pixels[static_cast<std::size_t>(y) * size * 4]);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only now, so a write error can first show here.
  if (std::fclose(file) != 0) Fail("cannot write", argv[2]);
  return 0;
}
