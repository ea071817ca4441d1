// The one 640 x 480 framebuffer of palette indices that text and drawing share, with the
// character last written into each cell. Rows 1-29 are kept as a ring of 16-pixel bands, so
// scrolling the text area moves no pixels.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/host.h"

namespace services::display {

// Every pixel black, every cell blank.
void Clear();

// Draws a glyph into the cell at row 1-30, column 1-80: its pixels in colour, the rest black.
void DrawGlyph(int row, int column, std::uint8_t code, std::uint8_t colour);

// Draws glyphs into consecutive cells of one row from the column on (they must fit the row).
void DrawGlyphs(int row, int column, std::string_view codes, std::uint8_t colour);

// Exclusive-or of a glyph in colour over the cell's pixels (the line editor's block mark).
void XorGlyph(int row, int column, std::uint8_t code, std::uint8_t colour);

// Rows 2-29 move up one row, row 1 is lost, row 29 becomes black; row 30 stays.
void ScrollTextArea();

// Sets every pixel of the rectangle, corners included and already ordered, clipped to the screen.
void FillRectangle(int left, int top, int right, int bottom, std::uint8_t colour);

// The colour of one pixel (for tests and snapshots).
std::uint8_t PixelAt(int x, int y);

// The framebuffer and its cell view, for the hosts and the snapshots.
const host::Picture& CurrentPicture();

}  // namespace services::display
