// The window host, a thin translator between SDL2 and the services.
// Implements: the 640 x 480 picture in a window titled with the program's title, opened at the
// largest whole-number scale that fits the desktop and no smaller than 640 x 480 where the
// desktop is that large; the picture at the largest whole-number scale that fits the window,
// centred with black borders (scaled down smoothly only in a window below 640 x 480);
// Alt+Enter for full screen, also without a window manager, and back; a steady 60 frames a
// second while output runs (only the changed text rows converted), and every frame before a
// wait; keys and typed text of the user's layout as PC codes (window_keys.h), every key-down,
// Ctrl+Break (held, one break); a short tone for the beep (silence without an audio device);
// sleeping waits that wake at most once a second while nothing happens (a signal is acted on
// within that second); the real clock; the window's close and SIGTERM, SIGHUP, SIGINT as a
// quit.
// Not implemented: no redirection (keyboard and screen are always the window's), no transcript.
// Built as the window module, whose one table (base/host_module.h) the program loads.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "base/host_module.h"
#include "base/icon.h"
#include "base/limits.h"
#include "base/palette.h"
#include "generated/version.h"
#include "host/clock.h"
#include "host/signals.h"
#include "host/window/window_keys.h"
#include "host/window/window_manager.h"

namespace host {
namespace {

constexpr const char* kTitle = version::kTitle;
constexpr int kWidth = limits::kScreenWidth;
constexpr int kHeight = limits::kScreenHeight;
constexpr std::int64_t kFrameMicroseconds = 1000000 / limits::kFramesPerSecond;
// The longest sleep of a wait: a signal that comes while nothing else happens is acted on
// within it (SDL's wait does not return for a signal).
constexpr std::int64_t kLongestSleepMicroseconds = limits::kIdleWaitMicroseconds;

// The beep: a 750 Hz tone of 150 ms, faded in and out so it does not click.
constexpr int kToneRate = 44100;
constexpr double kToneHertz = 750.0;
constexpr double kToneSeconds = 0.15;

class WindowHost final : public Host {
 public:
  WindowHost() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the end signals are ours (host/signals.h)
    // A 640 x 480 picture needs no GPU: the software renderer on the window's own framebuffer
    // opens in a fraction of the time a GL context takes, so the first frame comes at once.
    // (The user's SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION still win.)
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    CatchEndSignals();
    for (int colour = 0; colour < limits::kColours; ++colour) {
      const base::Rgb rgb = base::PaletteColour(colour);
      palette_[colour] = 0xFF000000u | std::uint32_t{rgb.red} << 16 | std::uint32_t{rgb.green} << 8 | rgb.blue;
    }
  }
  ~WindowHost() override {
    closeDisplay();
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    SDL_Quit();
  }

  bool openDisplay() noexcept override {
    if (window_ != nullptr) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return false;
    if (!showsAWindow()) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    const int scale = desktopScale();
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth * scale,
                               kHeight * scale, SDL_WINDOW_RESIZABLE);
    if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ != nullptr) {
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    }
    if (texture_ == nullptr) {
      closeDisplay();
      return false;
    }
    // The program's icon, the same picture as the installed icon files.
    constexpr int kIconSize = 64;
    std::vector<std::uint8_t> icon = base::IconPixels(kIconSize);
    if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), kIconSize, kIconSize, 32, kIconSize * 4,
                                                                  SDL_PIXELFORMAT_RGBA32)) {
      SDL_SetWindowIcon(window_, surface);
      SDL_FreeSurface(surface);
    }
    // The mouse means nothing here; its events would only wake the waits.
    for (const Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL}) {
      SDL_EventState(type, SDL_IGNORE);
    }
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= kWidth && usable.h >= kHeight) {
      SDL_SetWindowMinimumSize(window_, kWidth, kHeight);
    }
    SDL_StartTextInput();
    SDL_RaiseWindow(window_);
    shownVersion_ = 0;
    std::fill(std::begin(convertedRows_), std::end(convertedRows_), ~std::uint64_t{0});  // a new texture
    exposed_ = true;
    return true;
  }

  void closeDisplay() noexcept override {
    if (frameTimer_ != 0) SDL_RemoveTimer(frameTimer_);
    frameTimer_ = 0;
    frameDue_ = true;
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    fullScreen_ = false;
    smooth_ = false;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void present(const Picture& picture, bool waiting) noexcept override {
    picture_ = &picture;
    if (window_ == nullptr) return;
    if (picture.version() == shownVersion_ && !exposed_) {
      framePending_ = false;
      return;
    }
    // The clock is not read here: SDL's timer says when the next frame is due.
    if (!waiting && !frameDue_.load(std::memory_order_relaxed)) {
      framePending_ = true;  // drawn when its time comes, or at the next wait
      return;
    }
    drawFrame();
  }

  std::int64_t now() noexcept override { return MicrosecondsSinceStart(); }
  TimeOfDay timeOfDay() noexcept override { return TimeOfDayAt(std::chrono::system_clock::now()); }

  void pumpEvents(EventSink& sink) noexcept override {
    if (const int signalNumber = PendingEndSignal()) sink.quit(128 + signalNumber);
    if (window_ == nullptr) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) deliver(event, sink);
  }

  void waitUntil(std::int64_t deadline, EventSink& sink) noexcept override {
    for (;;) {
      if (const int signalNumber = PendingEndSignal()) {
        sink.quit(128 + signalNumber);
        return;
      }
      if (framePending_ && now() >= nextFrameAt_) drawFrame();
      const std::int64_t start = now();
      if (start >= deadline) return;
      std::int64_t wake = std::min(deadline, start + kLongestSleepMicroseconds);
      if (framePending_) wake = std::min(wake, nextFrameAt_);
      const std::int64_t sleep = wake - start;
      bool delivered = false;
      SDL_Event event;
      if (window_ == nullptr || sleep < 1000) {
        std::this_thread::sleep_for(std::chrono::microseconds(sleep));
      } else if (SDL_WaitEventTimeout(&event, static_cast<int>(sleep / 1000))) {
        delivered = deliver(event, sink);
      }
      if (window_ != nullptr) {
        while (SDL_PollEvent(&event)) delivered = deliver(event, sink) || delivered;
      }
      if (delivered) return;
    }
  }

  void beep() noexcept override {
    if (!audioTried_) openAudio();
    if (audio_ == 0 || SDL_GetQueuedAudioSize(audio_) > 0) return;  // no device, or still sounding
    SDL_QueueAudio(audio_, tone_.data(), static_cast<Uint32>(tone_.size() * sizeof tone_[0]));
  }

  bool consoleRedirected() const noexcept override { return false; }

  void programEnded(const EndReport& end) noexcept override { Host::programEnded(end); }
  void writeConsole(std::string_view text) noexcept override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }

 private:
  // SDL falls back to drivers that show nothing; those count only when the user names one.
  static bool showsAWindow() {
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    const char* named = std::getenv("SDL_VIDEODRIVER");
    if (named != nullptr && driver == named) return true;
    return driver != "offscreen" && driver != "dummy" && driver != "evdev";
  }

  static int desktopScale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return std::max(1, std::min(usable.w / kWidth, usable.h / kHeight));
  }

  static bool NeedsRedraw(Uint8 windowEvent) {
    switch (windowEvent) {
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_RESTORED:
        return true;
      default:
        return false;
    }
  }

  // Hands one SDL event on; true when it reached the sink.
  bool deliver(const SDL_Event& event, EventSink& sink) {
    switch (event.type) {
      case SDL_QUIT:
        sink.quit(0);
        return true;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          sink.quit(0);
          return true;
        }
        if (NeedsRedraw(event.window.event)) {
          exposed_ = true;
          drawFrame();
        }
        return false;
      case SDL_KEYDOWN: {
        sink.keyDown();
        const KeyAction action = window::TranslateKeyDown(event.key.keysym.sym, event.key.keysym.mod);
        // A key we translated may also come as text (Alt+A as "a"); that text is not typed.
        skipNextText_ = action.kind != KeyAction::Kind::none;
        switch (action.kind) {
          case KeyAction::Kind::typed: sink.keyTyped(action.key); break;
          case KeyAction::Kind::breakKey:
            if (event.key.repeat == 0) sink.breakKey();  // a held Ctrl+Break is one break
            break;
          case KeyAction::Kind::toggleFullScreen:
            if (event.key.repeat == 0) toggleFullScreen();
            break;
          case KeyAction::Kind::none: break;
        }
        return true;
      }
      case SDL_KEYUP:
        skipNextText_ = false;
        return false;
      case SDL_TEXTINPUT:
        if (skipNextText_) {
          skipNextText_ = false;
          return false;
        }
        for (const Key key : KeysOfText(event.text.text)) sink.keyTyped(key);
        return true;
      default:
        return false;
    }
  }

  // Brings the texture up to date: only the text rows whose version moved since they were
  // last converted, each run of them in one lock.
  void convertChangedRows() {
    for (int first = 1; first <= limits::kRows;) {
      if (picture_->rowVersion(first) == convertedRows_[first]) {
        ++first;
        continue;
      }
      int last = first;
      while (last < limits::kRows && picture_->rowVersion(last + 1) != convertedRows_[last + 1]) ++last;
      const SDL_Rect band{0, (first - 1) * limits::kCellHeight, kWidth, (last - first + 1) * limits::kCellHeight};
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture_, &band, &pixels, &pitch) == 0) {
        for (int y = 0; y < band.h; ++y) {
          const std::uint8_t* row = picture_->pixelRow(band.y + y);
          auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
          for (int x = 0; x < kWidth; ++x) out[x] = palette_[row[x] & 0x0F];
        }
        SDL_UnlockTexture(texture_);
        for (int row = first; row <= last; ++row) convertedRows_[row] = picture_->rowVersion(row);
      }
      first = last + 1;
    }
  }

  // A frame is due 1/60 s after the one before was due, so frames keep a steady rate whatever
  // drawing takes; one that is late by more than a frame starts the count again from now.
  void scheduleNextFrame(std::int64_t drawnAt) {
    nextFrameAt_ += kFrameMicroseconds;
    if (nextFrameAt_ <= drawnAt) nextFrameAt_ = drawnAt + kFrameMicroseconds;
    frameDue_.store(false, std::memory_order_relaxed);
    if (frameTimer_ != 0) SDL_RemoveTimer(frameTimer_);
    const auto delay = static_cast<Uint32>((nextFrameAt_ - drawnAt + 999) / 1000);
    frameTimer_ = SDL_AddTimer(delay, FrameDue, this);
  }
  static Uint32 FrameDue(Uint32, void* host) {
    static_cast<WindowHost*>(host)->frameDue_.store(true, std::memory_order_relaxed);
    return 0;  // once
  }

  void drawFrame() {
    if (picture_ == nullptr || texture_ == nullptr) return;
    const std::int64_t drawnAt = now();
    convertChangedRows();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect place = pictureRectangle();
    SDL_RenderCopy(renderer_, texture_, nullptr, &place);
    SDL_RenderPresent(renderer_);
    shownVersion_ = picture_->version();
    exposed_ = false;
    framePending_ = false;
    scheduleNextFrame(drawnAt);
    SDL_PumpEvents();  // keeps the window answering its desktop during long output
  }

  // Where the picture goes in the window: at the largest whole-number scale that fits,
  // centred, so that every pixel of a glyph keeps one size; in a window smaller than
  // 640 x 480, the largest 4:3 rectangle, scaled down smoothly.
  SDL_Rect pictureRectangle() {
    int width = kWidth;
    int height = kHeight;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const int scale = std::min(width / kWidth, height / kHeight);
    SDL_Rect place{0, 0, kWidth * scale, kHeight * scale};
    if (scale == 0) {
      place.w = std::min(width, height * kWidth / kHeight);
      place.h = std::min(height, width * kHeight / kWidth);
    }
    place.x = (width - place.w) / 2;
    place.y = (height - place.h) / 2;
    const bool smooth = scale == 0;
    if (smooth != smooth_) {
      SDL_SetTextureScaleMode(texture_, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
      smooth_ = smooth;
    }
    return place;
  }

  // Full screen is the desktop's own where a window manager runs; without one, the window
  // itself is moved and sized to cover its display. Either way it comes back at its place
  // and size.
  void toggleFullScreen() {
    if (!fullScreen_) {
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      ownFullScreen_ = !window::WindowManagerRunning(window_);
      if (int place[4]; ownFullScreen_ && window::PlaceOnScreen(window_, place)) {
        windowed_ = {place[0], place[1], place[2], place[3]};
      }
      SDL_Rect bounds{};
      if (ownFullScreen_ && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &bounds) == 0) {
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
      } else {
        ownFullScreen_ = false;
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
      fullScreen_ = true;
    } else {
      if (ownFullScreen_) {
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        SDL_SetWindowBordered(window_, SDL_TRUE);
      } else {
        SDL_SetWindowFullscreen(window_, 0);
      }
      fullScreen_ = false;
    }
    exposed_ = true;
  }

  void openAudio() {
    audioTried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec wanted{};
    wanted.freq = kToneRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (audio_ == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    const int samples = static_cast<int>(kToneRate * kToneSeconds);
    const int fade = kToneRate / 200;
    tone_.resize(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
      const double envelope = std::min({1.0, i / double(fade), (samples - i) / double(fade)});
      tone_[i] = static_cast<std::int16_t>(8000.0 * envelope * std::sin(2.0 * std::numbers::pi * kToneHertz * i / kToneRate));
    }
    SDL_PauseAudioDevice(audio_, 0);
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::uint32_t palette_[limits::kColours] = {};
  const Picture* picture_ = nullptr;
  std::uint64_t shownVersion_ = 0;
  std::uint64_t convertedRows_[limits::kRows + 1] = {};  // the version of each row in the texture
  bool exposed_ = false;
  bool framePending_ = false;
  std::int64_t nextFrameAt_ = 0;
  std::atomic<bool> frameDue_ = true;  // set by SDL's timer thread
  SDL_TimerID frameTimer_ = 0;
  bool skipNextText_ = false;
  bool smooth_ = false;
  bool fullScreen_ = false;
  bool ownFullScreen_ = false;
  SDL_Rect windowed_{};
  bool audioTried_ = false;
  SDL_AudioDeviceID audio_ = 0;
  std::vector<std::int16_t> tone_;
};

// A window host when the window system answers (its display server can be reached), else
// nothing: no window could be opened.
Host* MakeWindowHostIfReachable() noexcept {
  try {
    // With only an X display named, SDL is not to try Wayland after it (whose library then
    // complains of XDG_RUNTIME_DIR); the user's SDL_VIDEODRIVER still wins.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland == nullptr || *wayland == '\0') SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    auto windowHost = std::make_unique<WindowHost>();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;  // kept on for openDisplay
    return windowHost.release();
  } catch (...) {
    return nullptr;
  }
}

// Nothing to ask before the host is made: making it asks the display server.
bool NothingStopsAWindow(char* reason, std::size_t size) noexcept {
  if (size > 0) reason[0] = '\0';
  return false;
}

}  // namespace
}  // namespace host

extern "C" __attribute__((visibility("default"))) const host::ModuleTable zovavere_host_module = {
    host::kModuleInterface, version::kNumber, "window", host::NothingStopsAWindow, host::MakeWindowHostIfReachable};
