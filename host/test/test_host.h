// The test host: the null host with virtual time and scripted keys, and everything the
// program shows open to assertions.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/host.h"

namespace host {

class TestHost final : public Host {
 public:
  // What a script step delivers.
  enum class Event { key, modifier, breakKey, quit };

  // Keys for the next waits: each wait for a key takes the next one.
  void type(std::string_view characters);  // one key per byte; '\n' is Enter
  void typeKey(Key key);                    // one key (scan-code keys: {0, scan})
  // A key that goes down at virtual time `at` (microseconds), also during pauses.
  void typeAt(std::int64_t at, Key key);
  void pressModifierAt(std::int64_t at);
  void breakAt(std::int64_t at);
  void quitAt(std::int64_t at, int exitStatus);

  // What the program did.
  std::string transcript;      // as the stream host would write it (UTF-8, LF line ends)
  std::string console;         // writeConsole output
  std::string errors;          // what the end wrote on standard error (ErrorLineOf)
  std::vector<EndReport::Kind> ends;  // how each programEnded call said the program ended
  bool errorWhileDisplayOpen = false;
  int beeps = 0;
  int presents = 0;
  bool displayOpen = false;
  int displayOpenings = 0;
  // How the host behaves.
  bool cannotOpenDisplay = false;
  bool redirected = false;
  bool screenKept = true;      // false: a host that keeps no screen, as the batch
  TimeOfDay clock{};           // the time of day at virtual time 0

  bool openDisplay() override;
  void closeDisplay() override;
  void present(const Picture& picture, bool waiting) override;
  std::int64_t now() override { return time_; }
  TimeOfDay timeOfDay() override;
  void pumpEvents(EventSink& sink) override;
  void waitUntil(std::int64_t deadline, EventSink& sink) override;
  void needKey(EventSink& sink) override;
  bool keysOnDemand() const override { return true; }
  void beep() override { ++beeps; }
  bool keepsScreen() const override { return screenKept; }
  bool consoleRedirected() const override { return redirected; }
  void transcribeText(std::string_view codes) override;
  void transcribeLineEnd() override { transcript += '\n'; }
  void writeConsole(std::string_view text) override { console += text; }
  void programEnded(const EndReport& end) override {
    ends.push_back(end.kind);
    errors += ErrorLineOf(end);
    errorWhileDisplayOpen = errorWhileDisplayOpen || displayOpen;
  }

 private:
  struct Step {
    std::int64_t at;  // -1: for the next wait for a key
    Event event;
    Key key;
    int exitStatus;
  };
  void schedule(const Step& step);
  void deliver(const Step& step, EventSink& sink);

  std::int64_t time_ = 0;
  std::deque<Step> nextWaits_;
  std::deque<Step> timed_;  // in order of time
};

}  // namespace host
