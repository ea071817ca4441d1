// The opening show: the random-character screen and its draws, the growing frame step by step
// on the pixels, the caption, and the pauses around them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/front_end.h"
#include "app/opening.h"
#include "base/cell_view_text.h"
#include "base/limits.h"
#include "services/display.h"
#include "services/graphics.h"
#include "services/keyboard.h"
#include "services/numbers.h"
#include "tests/harness.h"
#include "tests/pixel_check.h"

namespace {

using namespace services;
using testing_support::Box;
using testing_support::FirstPixelOffOutline;
using testing_support::FirstWrongPixel;
using testing_support::RunOnScreen;
using testing_support::RunOnTestHost;

constexpr double kTick = limits::kTickMicroseconds;
constexpr std::int64_t kFrameStepMicroseconds = 4000 * limits::kCountingStepMicroseconds;
constexpr std::uint32_t kMultiplier = 0xFD43FD;
constexpr std::uint32_t kIncrement = 0xC39EC3;
constexpr std::uint32_t kStateMask = 0xFFFFFF;

// The inverse of an odd number modulo 2^24 (Newton's iteration doubles the good bits).
std::uint32_t InverseOf(std::uint32_t odd) {
  std::uint32_t inverse = odd;
  for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
  return inverse & kStateMask;
}

// The generator state whose next draw is k / 2^24.
std::uint32_t StateBefore(std::uint32_t k) { return ((k - kIncrement) * InverseOf(kMultiplier)) & kStateMask; }

// What the random-character screen must show from a generator state, drawn in the order
// a row's length, one code for each of its characters, the row's pause.
struct CharacterScreen {
  std::vector<std::vector<int>> rows;  // the codes of rows 1-28
  std::int64_t countingSteps = 0;
  std::uint32_t stateAfter = 0;
};

CharacterScreen ExpectedScreen(std::uint32_t state) {
  numbers::SetGeneratorState(state);
  auto below = [](int n) { return static_cast<int>(std::floor(static_cast<double>(RandomValue()) * n)); };
  CharacterScreen screen;
  for (int row = 1; row <= 28; ++row) {
    std::vector<int>& codes = screen.rows.emplace_back(below(77) + 1);
    for (int& code : codes) code = below(222) + 33;
    screen.countingSteps += 200 * static_cast<std::int64_t>(codes.size()) + below(1000) + 1500;
  }
  screen.stateAfter = numbers::GeneratorState();
  return screen;
}

// The codes of the glyph cells of a row from column 1 up to the first cell that is not one.
std::vector<int> ShownCodes(int row) {
  std::vector<int> codes;
  for (int column = 1; column <= limits::kColumns; ++column) {
    const host::Cell cell = display::CurrentPicture().cell(row, column);
    if (cell.kind != host::Cell::Kind::glyph) break;
    codes.push_back(cell.code);
  }
  return codes;
}

bool CellsBlankFrom(int row, int column) {
  for (; column <= limits::kColumns; ++column) {
    if (display::CurrentPicture().cell(row, column).kind != host::Cell::Kind::blank) return false;
  }
  return true;
}

TEST(RandomCharacterScreen, ShowsTheDrawsOfAKnownStateInTheirOrderTheSameEveryTime) {
  for (const std::uint32_t state : {0u, 0x123456u, 0xFFFFFFu}) {
    const CharacterScreen expected = ExpectedScreen(state);
    std::string shown[2];
    for (std::string& picture : shown) {
      host::TestHost host;
      std::uint32_t stateAfter = 0;
      std::int64_t lasted = 0;
      RunOnScreen(host, [&] {
        numbers::SetGeneratorState(state);
        app::opening::RandomCharacterScreen();
        stateAfter = numbers::GeneratorState();
        lasted = host.now();
      });
      picture = base::CellViewText(display::CurrentPicture());
      EXPECT_EQ(stateAfter, expected.stateAfter) << state;
      EXPECT_EQ(lasted, expected.countingSteps * limits::kCountingStepMicroseconds) << state;
      for (int row = 1; row <= 28; ++row) {
        const std::vector<int> codes = ShownCodes(row);
        EXPECT_EQ(codes, expected.rows[row - 1]) << "state " << state << " row " << row;
        EXPECT_TRUE(codes.size() >= 1 && codes.size() <= 77) << row;
        EXPECT_TRUE(CellsBlankFrom(row, static_cast<int>(codes.size()) + 1)) << row;
        EXPECT_EQ(testing_support::CellColour(row, 1), 2) << row;
      }
      EXPECT_EQ(FirstWrongPixel({0, 28 * 16, 639, 479}, [](int, int, int c) { return c == 0; }), "")
          << "rows 29 and 30 stay black";
    }
    EXPECT_EQ(shown[0], shown[1]) << state;
  }
}

TEST(RandomCharacterScreen, ProductsAreFormedExactlyBeforeFloor) {
  // Draws whose product lies just below a whole number m, so close that single precision
  // would round it up to m: k × 77 = m × 2^24 - 1 and k × 222 = m × 2^24 - 2.
  const std::uint32_t forLength = (0x1000000u - InverseOf(77)) & kStateMask;
  const std::uint32_t forCode = (0x800000u - (InverseOf(111) & 0x7FFFFF)) & 0x7FFFFF;
  const int lengthM = static_cast<int>((std::uint64_t{forLength} * 77 + 1) >> 24);
  const int codeM = static_cast<int>((std::uint64_t{forCode} * 222 + 2) >> 24);
  ASSERT_EQ(std::floor(static_cast<float>(forLength) / 16777216.0f * 77.0f), lengthM);
  ASSERT_EQ(std::floor(static_cast<float>(forCode) / 16777216.0f * 222.0f), codeM);

  auto firstRowFrom = [](std::uint32_t state) {
    host::TestHost host;
    RunOnScreen(host, [&] {
      numbers::SetGeneratorState(state);
      app::opening::RandomCharacterScreen();
    });
    return ShownCodes(1);
  };
  // The row's length is the first draw: Floor gives m - 1, so the row has m characters.
  EXPECT_EQ(static_cast<int>(firstRowFrom(StateBefore(forLength)).size()), lengthM);
  // The row's first code is the second draw: Floor gives m - 1.
  const std::vector<int> codes = firstRowFrom(StateBefore(StateBefore(forCode)));
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes[0], codeM - 1 + 33);
}

TEST(GrowingFrame, CornersOfEveryStepComeOutAsSinglePrecisionSumsGive) {
  const struct {
    int step;
    Box box;
  } table[] = {
      {1, {319, 247, 321, 247}}, {2, {317, 246, 323, 248}},  {5, {314, 245, 326, 249}},
      {10, {307, 244, 333, 250}}, {15, {301, 242, 339, 252}}, {20, {294, 241, 346, 253}},
      {25, {288, 239, 352, 255}}, {35, {275, 236, 365, 258}}, {40, {268, 235, 372, 259}},
  };
  for (const auto& row : table) {
    host::TestHost host;
    // Stops the run during the busy pause that follows the step's drawing.
    host.quitAt(row.step * kFrameStepMicroseconds - 1, 0);
    RunOnScreen(host, [] { app::opening::GrowingFrame(); });
    EXPECT_EQ(FirstPixelOffOutline(row.box, 9), "") << "step " << row.step;
  }
}

TEST(OpeningAnimation, EndsWithTheFinalFrameAndCaptionAmongTheCharactersAfterItsDraws) {
  const host::TimeOfDay clock{9, 41, 7, 33};
  std::uint32_t seeded = 0;
  {
    host::TestHost host;
    host.clock = clock;
    RunOnTestHost(host, [&] {
      SeedRandom(ClockSeconds());
      seeded = numbers::GeneratorState();
    });
  }
  const CharacterScreen expected = ExpectedScreen(seeded);

  host::TestHost host;
  host.clock = clock;
  std::uint32_t stateAfter = 0;
  std::int64_t lasted = 0;
  const int status = RunOnTestHost(host, [&] {
    app::OpeningAnimation();
    stateAfter = numbers::GeneratorState();
    lasted = host.now();
  });
  EXPECT_EQ(status, 0);
  // The v1.1 coder's differences are the draws that follow these.
  EXPECT_EQ(stateAfter, expected.stateAfter);

  const Box frame{268, 235, 372, 259};
  const Box caption{280, 240, 367, 255};  // row 16, columns 36-46
  EXPECT_EQ(FirstWrongPixel(frame, [&](int x, int y, int c) {
              if (testing_support::OnOutline(frame, x, y)) return c == 9;
              return c == 0 || (testing_support::InBox(caption, x, y) && c == 14);
            }), "");
  EXPECT_EQ(testing_support::CellsText(16, 36, 11, 14), "Zovavere...");
  // The frame reaches rows 15 to 17 only; every other row keeps its characters.
  for (int row = 1; row <= 28; ++row) {
    if (row >= 15 && row <= 17) continue;
    EXPECT_EQ(ShownCodes(row), expected.rows[row - 1]) << row;
  }
  EXPECT_TRUE(CellsBlankFrom(29, 1) && CellsBlankFrom(30, 1));

  // The 1-second pause, the busy pauses of both phases, the 3-second pause.
  const std::int64_t busy = (expected.countingSteps + 40 * 4000) * limits::kCountingStepMicroseconds;
  EXPECT_GE(static_cast<double>(lasted - busy), (17 + 54) * kTick);
  EXPECT_LE(static_cast<double>(lasted - busy), (18 + 55) * kTick + 2);
}

TEST(OpeningAnimation, OnlyAKeyDuringTheCaptionPauseEndsItAndTheKeyWaits) {
  const std::int64_t captionAt = 40 * kFrameStepMicroseconds;
  const struct {
    std::int64_t keyAt;
    double shortest, longest;  // of the caption pause, in microseconds
  } cases[] = {
      {captionAt / 2, 54 * kTick, 55 * kTick + 1},         // typed while the frame grows
      {captionAt + 1'000'000, 1'000'000.0, 1'000'000.0},   // typed during the pause
  };
  for (const auto& c : cases) {
    host::TestHost host;
    host.typeAt(c.keyAt, {'k', 0});
    std::int64_t began = 0, ended = 0;
    Text polled;
    RunOnScreen(host, [&] {
      app::opening::GrowingFrame();
      began = host.now();
      app::opening::Caption();
      ended = host.now();
      polled = PollKey();
    });
    EXPECT_EQ(began, captionAt);
    EXPECT_GE(static_cast<double>(ended - began), c.shortest) << c.keyAt;
    EXPECT_LE(static_cast<double>(ended - began), c.longest) << c.keyAt;
    EXPECT_EQ(polled, "k") << c.keyAt;
  }
}

}  // namespace
