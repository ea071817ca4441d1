// Snapshot files: a 16-colour PNG of the framebuffer (libpng) and the cell view as text.
#include "services/snapshots.h"

#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

#include <cstdio>
#include <string>

#include "base/cell_view_text.h"
#include "base/limits.h"
#include "base/palette.h"
#include "services/display.h"

namespace services {
namespace {

struct SnapshotState {
  std::string directory;  // empty: no snapshots
  int taken = 0;
};
SnapshotState state;

bool WritePng(const std::string& path, const host::Picture& picture) {
#ifdef __EMSCRIPTEN__
  // The browser build has no libpng; its page saves pictures itself.
  (void)path;
  (void)picture;
  return false;
#else
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, limits::kScreenWidth, limits::kScreenHeight, 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[limits::kColours];
  for (int i = 0; i < limits::kColours; ++i) {
    const base::Rgb rgb = base::PaletteColour(i);
    colours[i] = {rgb.red, rgb.green, rgb.blue};
  }
  png_set_PLTE(png, info, colours, limits::kColours);
  png_write_info(png, info);
  png_byte packed[limits::kScreenWidth / 2];
  for (int y = 0; y < limits::kScreenHeight; ++y) {
    const std::uint8_t* row = picture.pixelRow(y);
    for (int x = 0; x < limits::kScreenWidth; x += 2) {
      packed[x / 2] = static_cast<png_byte>((row[x] & 0x0F) << 4 | (row[x + 1] & 0x0F));
    }
    png_write_row(png, packed);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
#endif
}

}  // namespace

void TakeSnapshot() {
  if (state.directory.empty()) return;
  char number[16];
  std::snprintf(number, sizeof number, "/%04d", ++state.taken);
  const std::string stem = state.directory + number;
  const host::Picture& picture = display::CurrentPicture();
  WritePng(stem + ".png", picture);
  if (std::FILE* file = std::fopen((stem + ".txt").c_str(), "wb")) {
    const std::string text = base::CellViewText(picture);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

void ResetSnapshots(std::string_view directory) { state = SnapshotState{std::string(directory), 0}; }

}  // namespace services
