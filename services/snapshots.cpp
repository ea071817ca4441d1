// Snapshot files: a 16-colour PNG of the framebuffer (libpng) and the cell view as text.
// libpng is loaded by the first snapshot: a run that takes none, every batch among them, does
// not load it.
#include "services/snapshots.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <png.h>
#endif

#include <cstdio>
#include <optional>
#include <string>
#include <type_traits>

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

#ifndef __EMSCRIPTEN__
// The libpng functions a snapshot calls, from the library of the soname the build linked.
struct PngLibrary {
  decltype(&png_create_write_struct) createWriteStruct;
  decltype(&png_create_info_struct) createInfoStruct;
  decltype(&png_destroy_write_struct) destroyWriteStruct;
  decltype(&png_set_longjmp_fn) setLongjmpFunction;
  decltype(&png_init_io) initIo;
  decltype(&png_set_IHDR) setHeader;
  decltype(&png_set_PLTE) setPalette;
  decltype(&png_write_info) writeInfo;
  decltype(&png_write_row) writeRow;
  decltype(&png_write_end) writeEnd;
};

// The soname of the header's library.
static_assert(PNG_LIBPNG_VER_SONUM == 16, "a libpng of another soname");
constexpr const char* kPngLibrary = "libpng16.so.16";

// The library, loaded at the first call; nothing (and no snapshot pictures) without it.
const PngLibrary* Png() {
  static const std::optional<PngLibrary> library = []() -> std::optional<PngLibrary> {
    void* handle = dlopen(kPngLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return std::nullopt;
    bool found = true;
    auto symbol = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
      found = found && function != nullptr;
    };
    PngLibrary png{};
    symbol(png.createWriteStruct, "png_create_write_struct");
    symbol(png.createInfoStruct, "png_create_info_struct");
    symbol(png.destroyWriteStruct, "png_destroy_write_struct");
    symbol(png.setLongjmpFunction, "png_set_longjmp_fn");
    symbol(png.initIo, "png_init_io");
    symbol(png.setHeader, "png_set_IHDR");
    symbol(png.setPalette, "png_set_PLTE");
    symbol(png.writeInfo, "png_write_info");
    symbol(png.writeRow, "png_write_row");
    symbol(png.writeEnd, "png_write_end");
    if (found) return png;
    return std::nullopt;
  }();
  return library ? &*library : nullptr;
}
#endif

bool WritePng(const std::string& path, const host::Picture& picture) {
#ifdef __EMSCRIPTEN__
  // The browser build has no libpng; its page saves pictures itself.
  (void)path;
  (void)picture;
  return false;
#else
  const PngLibrary* const library = Png();
  if (library == nullptr) return false;
  const PngLibrary& lib = *library;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = lib.createWriteStruct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? lib.createInfoStruct(png) : nullptr;
  // What png_jmpbuf(png) does, through the loaded library.
  if (info == nullptr || setjmp(*lib.setLongjmpFunction(png, longjmp, sizeof(jmp_buf)))) {
    lib.destroyWriteStruct(&png, &info);
    std::fclose(file);
    return false;
  }
  lib.initIo(png, file);
  lib.setHeader(png, info, limits::kScreenWidth, limits::kScreenHeight, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[limits::kColours];
  for (int i = 0; i < limits::kColours; ++i) {
    const base::Rgb rgb = base::PaletteColour(i);
    colours[i] = {rgb.red, rgb.green, rgb.blue};
  }
  lib.setPalette(png, info, colours, limits::kColours);
  lib.writeInfo(png, info);
  png_byte packed[limits::kScreenWidth / 2];
  for (int y = 0; y < limits::kScreenHeight; ++y) {
    const std::uint8_t* row = picture.pixelRow(y);
    for (int x = 0; x < limits::kScreenWidth; x += 2) {
      packed[x / 2] = static_cast<png_byte>((row[x] & 0x0F) << 4 | (row[x + 1] & 0x0F));
    }
    lib.writeRow(png, packed);
  }
  lib.writeEnd(png, info);
  lib.destroyWriteStruct(&png, &info);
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
