// The graphics screen: frames and boxes on the pixels, clipping, the error cases, and the key
// and tick rules of the timed and busy pauses in virtual time.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "base/limits.h"
#include "services/display.h"
#include "services/graphics.h"
#include "services/keyboard.h"
#include "services/screen.h"
#include "tests/harness.h"
#include "tests/pixel_check.h"

namespace {

using namespace services;
using testing_support::Box;
using testing_support::FirstPixelOffOutline;
using testing_support::FirstWrongPixel;
using testing_support::RunOnScreen;
using testing_support::RunOnTestHost;

// Draws and pauses inside short in-process runs, then checks the pixels, the exit status, the
// polled keys or the virtual clock once the run is over. A drawing test hands its calls to the
// harness as a body and reads the display afterwards, since the picture outlives the run. A pause
// test puts key presses on the host's clock beforehand, notes host.now() inside the body and
// compares the times outside it. Each run gets a host of its own, so keys and time do not carry
// over.
constexpr double kTick = limits::kTickMicroseconds;

// Scans the whole screen, so a stray pixel far from the expected shape changes the count too.
int PixelsInColour(int colour) {
  int count = 0;
  for (int y = 0; y < limits::kScreenHeight; ++y) {
    for (int x = 0; x < limits::kScreenWidth; ++x) count += display::PixelAt(x, y) == colour;
  }
  return count;
}

TEST(Drawing, FrameIsTheSameOutlineWhicheverCornerComesFirst) {
  const Box expected{264, 235, 380, 259};
  // The same rectangle from top left, from bottom right and from bottom left.
  for (const Box corners : {Box{264, 235, 380, 259}, Box{380, 259, 264, 235}, Box{264, 259, 380, 235}}) {
    host::TestHost host;
    RunOnScreen(host, [&] { DrawFrame(corners.left, corners.top, corners.right, corners.bottom, 2); });
    EXPECT_EQ(FirstPixelOffOutline(expected, 2), "") << corners.left << "," << corners.top;
  }
}

TEST(Drawing, CoordinatesGoToTheNearestPixelAHalfToTheEvenOne) {
  // Ties go to the even neighbour: 378.5 falls to 378 but 375.5 rises to 376. The fixed rows 240.5
  // and 250.5 are ties as well and land on 240 and 250.
  const struct {
    double x2;
    int column;
  } cases[] = {{378.5, 378}, {375.5, 376}, {372.5, 372}, {320.49, 320}, {320.51, 321}};
  for (const auto& c : cases) {
    host::TestHost host;
    RunOnScreen(host, [&] { DrawFrame(300, 240.5, c.x2, 250.5, 9); });
    EXPECT_EQ(FirstPixelOffOutline({300, 240, c.column, 250}, 9), "") << c.x2;
  }
}

TEST(Drawing, BoxSetsEveryPixelOfTheRectangleCornersIncluded) {
  host::TestHost host;
  RunOnScreen(host, [] { FillBox(400, 450, 200, 200, 7); });
  // Both edges count: 400 - 200 + 1 columns by 450 - 200 + 1 rows.
  EXPECT_EQ(PixelsInColour(7), 201 * 251);
  EXPECT_EQ(FirstWrongPixel({0, 0, 639, 479}, [](int x, int y, int c) {
              return c == (testing_support::InBox({200, 200, 400, 450}, x, y) ? 7 : 0);
            }), "");
}

TEST(Drawing, OverwritesTextAndLeavesTheCursor) {
  host::TestHost host;
  int row = 0, column = 0;
  RunOnScreen(host, [&] {
    PrintText("text under the box");
    // Columns 0-15 are two character cells 8 pixels wide, so exactly the "te" of "text" is
    // blanked.
    FillBox(0, 0, 15, 15, 0);
    DrawFrame(100, 100, 200, 200, 4);
    row = screen::CursorRow();
    column = screen::CursorColumn();
  });
  EXPECT_EQ(testing_support::ScreenRow(1), "  xt under the box");
  EXPECT_EQ(row, 1);
  // The 18 characters printed leave the cursor in column 19; neither drawing call moves it.
  EXPECT_EQ(column, 19);
}

TEST(Drawing, PartsOffTheScreenAreLeftOutWithoutAnError) {
  host::TestHost host;
  const int status = RunOnScreen(host, [] {
    FillBox(-10, -10, 5, 5, 3);
    DrawFrame(630, 470, 700, 500, 4);
    DrawFrame(700, 500, 800, 600, 5);
    FillBox(-40, 100, -1, 200, 6);
  });
  EXPECT_EQ(status, 0);
  // Only x 0-5 and y 0-5 of the box are on the screen.
  EXPECT_EQ(PixelsInColour(3), 6 * 6);
  // The corner at 630, 470 belongs to both edges, hence the 1 taken off.
  EXPECT_EQ(PixelsInColour(4), 10 + 10 - 1);  // the left and top edges, x 630-639 and y 470-479
  EXPECT_EQ(display::PixelAt(639, 470), 4);
  EXPECT_EQ(display::PixelAt(630, 479), 4);
  EXPECT_EQ(PixelsInColour(5) + PixelsInColour(6), 0);
}

TEST(Drawing, ColourOutsideTheRangeOrNoGraphicsModeIsError5) {
  // These run through RunOnTestHost because RunOnScreen would switch mode 12 on itself, and the
  // last two cases need it off.
  const std::function<void()> cases[] = {
      [] { SetGraphicsMode(12); DrawFrame(300, 300, 310, 310, 16); },
      [] { SetGraphicsMode(12); FillBox(300, 300, 310, 310, -1); },
      [] { DrawFrame(10, 10, 20, 20, 2); },
      [] { FillBox(10, 10, 20, 20, 2); },
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    host::TestHost host;
    EXPECT_EQ(RunOnTestHost(host, cases[i]), 5) << "case " << i;
    EXPECT_EQ(FirstWrongPixel({300, 300, 310, 310}, [](int, int, int c) { return c == 0; }), "") << "case " << i;
  }
}

TEST(TimedPause, SecondsBecomeTicksWithAFifthRoundedToTheNearest) {
  // The count is 18 ticks a second plus a fifth of the seconds, rounded: 3 s give 54 + 0.6, so 55,
  // and 2 s give 36 + 0.4, so 36. Zero, negative values and 131072 upwards from the last accepted
  // 131071 give no ticks.
  const std::pair<std::int32_t, std::int64_t> cases[] = {
      {1, 18}, {2, 36}, {3, 55}, {4, 73}, {5, 91}, {131071, 18 * 131071 + 26214}, {0, 0}, {-1, 0}, {131072, 0}};
  for (const auto& [seconds, ticks] : cases) EXPECT_EQ(PauseTicks(seconds), ticks) << seconds;
}

TEST(TimedPause, LastsOneTickLessThanTheCountToTheFullCount) {
  // Started on a tick, just after one, and just before the next.
  for (const std::int64_t start : {0, 1, 30000, 54900}) {
    for (const auto& [seconds, ticks] : {std::pair{1, 18}, std::pair{3, 55}}) {
      host::TestHost host;
      std::int64_t began = 0, ended = 0;
      RunOnScreen(host, [&] {
        if (start > 0) BusyPause(start / limits::kCountingStepMicroseconds);
        // Read after the lead-in pause, which only shifts the start within a tick and must not
        // count towards the length.
        began = host.now();
        PauseSeconds(seconds);
        ended = host.now();
      });
      const double lasted = static_cast<double>(ended - began);
      // The first tick counted may come almost at once or a full tick later, so 18 ticks last
      // between 17 and 18 tick lengths. The extra 1 above allows for a clock in whole
      // microseconds.
      EXPECT_GE(lasted, (ticks - 1) * kTick) << seconds << " s from " << start;
      EXPECT_LE(lasted, ticks * kTick + 1) << seconds << " s from " << start;
    }
  }
}

TEST(TimedPause, KeyDuringItEndsItAndWaitsForTheNextPoll) {
  host::TestHost host;
  host.typeAt(500000, {'a', 0});
  std::int64_t ended = 0;
  Text polled;
  RunOnScreen(host, [&] {
    PauseSeconds(3);
    ended = host.now();
    polled = PollKey();
  });
  EXPECT_EQ(ended, 500000);
  EXPECT_EQ(polled, "a");
}

TEST(TimedPause, KeyTypedBeforeItNeitherShortensItNorIsLost) {
  host::TestHost host;
  host.typeAt(1000, {'b', 0});
  std::int64_t began = 0, ended = 0;
  Text polled;
  RunOnScreen(host, [&] {
    // 1000 steps of 5 microseconds last until 5000, so the key at 1000 is already waiting when the
    // timed pause begins.
    BusyPause(1000);  // the key comes during this
    began = host.now();
    PauseSeconds(1);
    ended = host.now();
    polled = PollKey();
  });
  EXPECT_GE(static_cast<double>(ended - began), 17 * kTick);
  EXPECT_EQ(polled, "b");
}

TEST(TimedPause, ModifierAloneEndsItAndLeavesNothingToPoll) {
  host::TestHost host;
  host.pressModifierAt(300000);
  host.type("q");  // what the next wait for a key gets, once the buffer is empty
  std::int64_t ended = 0;
  Text polled;
  RunOnScreen(host, [&] {
    PauseSeconds(3);
    ended = host.now();
    polled = PollKey();
  });
  EXPECT_EQ(ended, 300000);
  // Had the modifier left something in the buffer, this poll would have returned that instead of
  // "q".
  EXPECT_EQ(polled, "q");
}

TEST(BusyPause, CountsEveryStepAndKeepsTheKeysTypedMeanwhile) {
  host::TestHost host;
  host.typeAt(1000, {'a', 0});
  host.pressModifierAt(2000);
  host.typeAt(5000, {0, 0x48});  // an arrow key: code 0 and its scan code
  host.typeAt(19000, {'c', 0});
  std::int64_t ended = 0;
  Text polled;
  RunOnScreen(host, [&] {
    // The pause runs to 20000 microseconds, past the last key at 19000, so all three keys and the
    // modifier fall inside it and none may cut it short.
    BusyPause(4000);
    ended = host.now();
    for (int i = 0; i < 3; ++i) polled += PollKey();
  });
  EXPECT_EQ(ended, 4000 * limits::kCountingStepMicroseconds);
  // Three polls give four characters, as the arrow key yields two. The explicit length keeps the
  // zero byte, and the split literal stops the hex escape from swallowing the "c".
  EXPECT_EQ(polled, Text("a\0\x48" "c", 4));
}

TEST(BusyPause, PausesInARowKeepToOneScheduleUntilAGapOrATimedPause) {
  // A pause of 100 steps (0.5 ms), something that takes time, then a pause of 4000 steps.
  const struct {
    const char* between;
    std::int64_t keyAt;
    bool timedPause;
    std::int64_t ends;
  } cases[] = {
      {"10 ms of waiting for a key: made up", 10500, false, 500 + 20000},
      {"60 ms of waiting for a key: a new schedule", 60500, false, 60500 + 20000},
      {"a timed pause: a new schedule", 1000, true, 1000 + 20000},
  };
  for (const auto& c : cases) {
    host::TestHost host;
    host.typeAt(c.keyAt, {'a', 0});
    std::int64_t ended = 0;
    RunOnScreen(host, [&] {
      BusyPause(100);
      if (c.timedPause) {
        PauseSeconds(1);
      } else {
        PollKey();
      }
      BusyPause(4000);
      ended = host.now();
    });
    EXPECT_EQ(ended, c.ends) << c.between;
  }
}

}  // namespace
