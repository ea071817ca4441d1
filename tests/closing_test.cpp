// The closing screen: the caption in its frame, the shrinking frame step by step on the
// pixels, the pauses, and the end of the program with status 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "app/front_end.h"
#include "base/limits.h"
#include "services/display.h"
#include "services/graphics.h"
#include "services/screen.h"
#include "tests/harness.h"
#include "tests/pixel_check.h"

namespace {

using namespace services;
using testing_support::Box;
using testing_support::FirstPixelOffOutline;
using testing_support::FirstWrongPixel;
using testing_support::RunOnTestHost;

// Runs the closing screen in virtual time and checks it at chosen moments. A quit set at a given
// microsecond stops the run there, and the picture left behind is compared pixel by pixel. Two
// tests let the screen run to its end and check the clock instead, first taking off the 40 busy
// steps, because only the pauses are measured in ticks.
constexpr double kTick = limits::kTickMicroseconds;
constexpr std::int64_t kStepMicroseconds = 3000 * limits::kCountingStepMicroseconds;

int RunClosingScreen(host::TestHost& host) {
  return RunOnTestHost(host, [] {
    SetGraphicsMode(12);
    PrintLine("the menu that was on the screen");
    app::ClosingScreen();
  });
}

TEST(ClosingScreen, FirstShowsOnlyTheCaptionInItsFrame) {
  host::TestHost host;
  host.quitAt(2'000'000, 0);  // during the 3-second pause
  RunClosingScreen(host);
  EXPECT_EQ(testing_support::ScreenRow(1), "");
  const Box frame{264, 235, 380, 259};
  const Box caption{272, 240, 375, 255};  // row 16, columns 35-47
  EXPECT_EQ(FirstWrongPixel({0, 0, 639, 479}, [&](int x, int y, int c) {
              if (testing_support::OnOutline(frame, x, y)) return c == 2;
              return c == 0 || (testing_support::InBox(caption, x, y) && c == 10);
            }), "");
  EXPECT_EQ(testing_support::CellsText(16, 35, 13, 10), "Zovavere 2000");
}

TEST(ClosingScreen, EachStepShowsOneFrameWithTheCornersOfSinglePrecisionSums) {
  // The rows fit a left edge moving 1.4 a step from 264 and a right edge moving 1.5 a step from
  // 380. Halves show the rounding: 378.5 becomes 378 in step 1, but 375.5 becomes 376 in step 3.
  const struct {
    int step;
    Box box;
  } table[] = {
      {1, {265, 235, 378, 259}},  {2, {267, 236, 377, 258}},  {3, {268, 236, 376, 258}},
      {5, {271, 237, 372, 258}},  {10, {278, 238, 365, 256}}, {15, {285, 240, 358, 255}},
      {25, {299, 243, 342, 252}}, {35, {313, 246, 328, 249}}, {39, {319, 247, 322, 247}},
      {40, {320, 247, 320, 247}},
  };
  for (const auto& row : table) {
    host::TestHost host;
    host.typeAt(1, {' ', 0});  // ends the 3-second pause, so that step k draws at 1 + (k-1) steps
    // Step k's busy pause ends at 1 + k steps, so this quit comes one microsecond before that end.
    host.quitAt(row.step * kStepMicroseconds, 0);  // during the busy pause after the step's frame
    RunClosingScreen(host);
    EXPECT_EQ(FirstPixelOffOutline(row.box, 2), "") << "step " << row.step;
  }
}

TEST(ClosingScreen, PausesThenClearsAndEndsWithStatusZeroInTheStartUpMode) {
  host::TestHost host;
  const int status = RunClosingScreen(host);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(host.displayOpen);
  EXPECT_EQ(FirstWrongPixel({0, 0, 639, 479}, [](int, int, int c) { return c == 0; }), "");
  // 3 seconds, the 40 busy steps, 1 second, 1 second.
  const double timed = static_cast<double>(host.now() - 40 * kStepMicroseconds);
  // Each pause may vary by one tick: 54 to 55 for the long one and 17 to 18 for each short one, so
  // 88 to 91 in all.
  EXPECT_GE(timed, (54 + 17 + 17) * kTick);
  EXPECT_LE(timed, (55 + 18 + 18) * kTick + 3);
}

TEST(ClosingScreen, AKeyShortensOnlyThePauseItComesIn) {
  host::TestHost host;
  host.typeAt(1'000'000, {'x', 0});  // during the 3-second pause
  RunClosingScreen(host);
  const double timed = static_cast<double>(host.now() - 40 * kStepMicroseconds - 1'000'000);
  // Both later pauses must keep their full length, 34 to 36 ticks together; a key that cut one of
  // them too would bring the time below that.
  EXPECT_GE(timed, (17 + 17) * kTick);
  EXPECT_LE(timed, (18 + 18) * kTick + 2);
}

TEST(WholeProgram, FromTheStartToChoiceFiveEndsWithStatusZero) {
  host::TestHost host;
  host.type("5\n");
  const int status = testing_support::RunWholeProgram(host);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(host.displayOpen);
  const std::string& out = host.transcript;
  const auto menu = out.find("Enter number? 5\n");
  ASSERT_NE(menu, std::string::npos);
  EXPECT_NE(out.find("Zovavere...\n"), std::string::npos);
  EXPECT_LT(out.find("Zovavere...\n"), menu);
  // The 16 characters skipped are the prompt, the 5 and its line end, so nothing but the caption
  // may follow.
  EXPECT_EQ(out.substr(menu + 16), "Zovavere 2000\n");
}

}  // namespace
