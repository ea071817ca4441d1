// The program's sizes, rates, limits and tunables, in one place.
#pragma once

#include <cstdint>

namespace limits {

// The graphics screen and its text grid.
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kColours = 16;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr int kColumns = 80;
inline constexpr int kRows = 30;
inline constexpr int kTextAreaRows = 29;  // rows 1-29 scroll, row 30 does not
inline constexpr int kHangingColumn = kColumns + 1;

// Texts and typed answers.
inline constexpr int kMaxTextLength = 32767;
inline constexpr int kMaxAnswerLength = 255;

// Significant digits a written decimal number keeps; further digits count as zeros.
inline constexpr int kSignificantDigits = 18;

// Keys waiting in the keyboard buffer; one more is dropped with a beep.
inline constexpr int kKeyBufferSize = 128;

// The timer tick of 18.2 Hz (the PC timer's 1193182 Hz divided by 65536), in microseconds.
inline constexpr double kTickMicroseconds = 65536.0 * 1e6 / 1193182.0;

// One counting step of a busy pause.
inline constexpr std::int64_t kCountingStepMicroseconds = 5;

// The end prompt ("Hit any key to return to system") shows this long before keys count.
inline constexpr std::int64_t kEndPromptPause = 200 * 1000;

// A window or terminal is redrawn at most this often while the program runs.
inline constexpr int kFramesPerSecond = 60;

// A wait for a key sleeps at most this long before it looks again (events end it sooner).
inline constexpr std::int64_t kIdleWaitMicroseconds = 1000000;

// The terminal tells Esc from the key sequences that begin with it within this time.
inline constexpr int kEscapeDelayMilliseconds = 40;

// The stream host: bytes read from standard input at a time, and the transcript written out
// in pieces of this size.
inline constexpr int kStandardInputBufferSize = 4096;
inline constexpr int kTranscriptBufferSize = 64 * 1024;
// Codes of a long print converted to UTF-8 at a time.
inline constexpr int kTranscriptPieceCodes = 4096;

// The batch commands' progress line on a terminal: none for a file done within the quiet time,
// at most one redraw a period, a bar of so many columns and names cut to so many characters
// (the line stays within 80 columns); and the bytes of a file looked at before it is worked on.
inline constexpr int kBatchQuietMilliseconds = 500;
inline constexpr int kBatchRedrawMilliseconds = 100;
inline constexpr int kBatchBarWidth = 20;
inline constexpr int kBatchLongestName = 32;
inline constexpr int kBatchFirstLook = 64 * 1024;

// The page (the web host): events it holds for the program between two looks (more are
// dropped, as a full keyboard buffer drops keys); the transcript it is handed at a redraw and
// at every wait, beyond twice this many bytes or lines losing its oldest lines (the lines are
// as many as the page's live region keeps, page.js); how often, at most, it looks at the clock
// while the program prints, which costs more than a short print, and how many presents may go
// by between two looks; and every how many frames the screen is redrawn while the program
// prints without waiting (it gives the browser a moment to take events every frame).
inline constexpr int kPageQueuedEvents = 256;
inline constexpr int kPageTranscriptKept = 32 * 1024;
inline constexpr int kPageTranscriptLines = 100;
inline constexpr int kPageClockLookMicroseconds = 1000;
inline constexpr int kPageMostPresentsPerClockLook = 4096;
inline constexpr int kPageFramesPerRedraw = 4;

// Bytes a file is read and written in (a test hook can make them fewer, files.h).
inline constexpr int kFileBufferSize = 64 * 1024;

// Appending begins over end-mark padding (code 26 from the first mark to the end) found among
// a file's last this many bytes.
inline constexpr int kEndMarkSearch = 128;

// Files the program can hold open under numbers 1-255.
inline constexpr int kMaxFileNumber = 255;

// The host's limits on file names: bytes in one part of a path, and in the whole path.
inline constexpr int kMaxNamePartLength = 255;
inline constexpr int kMaxPathLength = 4095;

}  // namespace limits
