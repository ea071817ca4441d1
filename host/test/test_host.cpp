// The test host.
#include "host/test/test_host.h"

#include <algorithm>

#include "base/codepage437.h"

namespace host {

// Queues one step per byte, so a multi-byte character would become several keys; '\n' goes in as
// code 13.
void TestHost::type(std::string_view characters) {
  for (const char c : characters) {
    typeKey(Key{c == '\n' ? std::uint8_t{13} : static_cast<std::uint8_t>(c), 0});
  }
}

void TestHost::typeKey(Key key) { nextWaits_.push_back({-1, Event::key, key, 0}); }

// Inserts after steps with an equal time, so steps for the same moment are delivered in the order
// they were scheduled.
void TestHost::schedule(const Step& step) {
  timed_.insert(std::upper_bound(timed_.begin(), timed_.end(), step,
                                 [](const Step& a, const Step& b) { return a.at < b.at; }),
                step);
}

void TestHost::typeAt(std::int64_t at, Key key) { schedule({at, Event::key, key, 0}); }
void TestHost::pressModifierAt(std::int64_t at) { schedule({at, Event::modifier, {}, 0}); }
void TestHost::breakAt(std::int64_t at) { schedule({at, Event::breakKey, {}, 0}); }
void TestHost::quitAt(std::int64_t at, int exitStatus) { schedule({at, Event::quit, {}, exitStatus}); }

bool TestHost::openDisplay() {
  if (cannotOpenDisplay) return false;
  displayOpen = true;
  ++displayOpenings;
  return true;
}

void TestHost::closeDisplay() { displayOpen = false; }

void TestHost::present(const Picture&, bool) { ++presents; }

TimeOfDay TestHost::timeOfDay() {
  // Counted in hundredths and wrapped at midnight: a clock of 23:59:59.50 with time_ at 1000000
  // gives 8639950 + 100, which wraps to 50, or 00:00:00.50.
  const std::int64_t start =
      ((clock.hours * 60LL + clock.minutes) * 60 + clock.seconds) * 100 + clock.hundredths;
  const std::int64_t hundredths = (start + time_ / 10000) % (24LL * 60 * 60 * 100);
  return {static_cast<int>(hundredths / 360000), static_cast<int>(hundredths / 6000 % 60),
          static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100)};
}

void TestHost::deliver(const Step& step, EventSink& sink) {
  switch (step.event) {
    case Event::key:
      sink.keyDown();
      sink.keyTyped(step.key);
      break;
    case Event::modifier:
      sink.keyDown();
      break;
    case Event::breakKey:
      sink.keyDown();
      sink.breakKey();
      break;
    case Event::quit:
      sink.quit(step.exitStatus);
      break;
  }
}

void TestHost::pumpEvents(EventSink& sink) {
  while (!timed_.empty() && timed_.front().at <= time_) {
    // Copied and removed before delivery, so a sink call that throws or re-enters the host does
    // not meet this step again.
    const Step step = timed_.front();
    timed_.pop_front();
    deliver(step, sink);
  }
}

void TestHost::waitUntil(std::int64_t deadline, EventSink& sink) {
  if (!timed_.empty() && timed_.front().at <= deadline) {
    // Time stops at the first step, short of the deadline, so the caller must wait again for the
    // rest. The max keeps time from running backwards when a step lies in the past.
    time_ = std::max(time_, timed_.front().at);
    pumpEvents(sink);
    return;
  }
  time_ = std::max(time_, deadline);
}

// Steps already due go first, then one key from nextWaits_. Only when that queue is empty does
// time jump to the next timed step, and with neither left the sink learns that input has ended.
void TestHost::needKey(EventSink& sink) {
  pumpEvents(sink);
  if (!nextWaits_.empty()) {
    const Step step = nextWaits_.front();
    nextWaits_.pop_front();
    deliver(step, sink);
  } else if (!timed_.empty()) {
    time_ = std::max(time_, timed_.front().at);
    pumpEvents(sink);
  } else {
    sink.inputEnded();
  }
}

void TestHost::transcribeText(std::string_view codes) {
  transcript += base::Utf8OfCodes(codes);
}

}  // namespace host
