/*
 * Drives the engine from SDL's event queue, one pass per frame. RunOnce drains waiting events,
 * ticks the engine, renders and presents, then spends any time left inside PumpEvents, so input
 * arriving during the wait is handled at once and seen by the next tick. PumpEvents converts
 * pointer positions to canvas coordinates and passes input to the EventSystem, keeping the full
 * screen keys for itself. Quitting is a request the engine holds, and RunOnce checks it after each
 * pump.
 */
#include "platform/engine/render/FrameLoop.h"

#include <SDL.h>

#include <algorithm>

#include "platform/engine/core/Engine.h"
#include "platform/engine/render/SdlRenderDevice.h"
#include "platform/engine/render/UiRenderer.h"
#include "platform/engine/ui/EventSystem.h"

namespace engine {
namespace {

// Tests the scancode first, then named keys, then ranges. The range arithmetic relies on Key
// listing F1 to F12, the digits and the letters in the same order as SDL.
Key ToKey(SDL_Keycode key, SDL_Scancode scancode) {
  if (scancode == SDL_SCANCODE_AC_BACK) return Key::Escape;  // a phone's back key
  switch (key) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_SPACE: return Key::Space;
    default: break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) return Key(int(Key::F1) + int(key - SDLK_F1));
  if (key >= SDLK_0 && key <= SDLK_9) return Key(int(Key::Digit0) + int(key - SDLK_0));
  // Keypad 5 becomes Digit1 + 4, which is Digit5. SDL places keypad 0 after 9, so it needs its own
  // test.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return Key(int(Key::Digit1) + int(key - SDLK_KP_1));
  if (key == SDLK_KP_0) return Key::Digit0;
  if (key >= SDLK_a && key <= SDLK_z) return Key(int(Key::A) + int(key - SDLK_a));
  return Key::Unknown;
}

}  // namespace

FrameLoop::FrameLoop(Engine& engine, SdlRenderDevice& device, UiRenderer& renderer, FrameLoopOptions options)
    : engine_(engine), device_(device), renderer_(renderer), options_(std::move(options)) {}

void FrameLoop::Run() {
  // SDL_TEXTINPUT events, the source of typed characters, arrive only while text input is on.
  SDL_StartTextInput();
  while (RunOnce()) {
  }
}

bool FrameLoop::RunOnce() {
  // A target of 0 or less counts as 1, which avoids dividing by zero; 60 gives about 0.0167 s.
  const double frameTime = 1.0 / std::max(1, options_.targetFps);
  Uint64 start = SDL_GetPerformanceCounter();
  // Zero means take what is queued without waiting, so the tick sees the latest input.
  PumpEvents(0);
  if (engine_.quitRequested()) return false;
  engine_.Tick();
  bool drawn = renderer_.Render();
  if (drawn) device_.Present();
  // Passes that drew nothing count towards maxFrames too.
  ++frames_;
  if (!firstFrameReported_) {
    // Set before the callback, so a nested pass could not report again.
    firstFrameReported_ = true;
    if (options_.onFirstFrame) options_.onFirstFrame();
  }
  if (options_.maxFrames > 0 && frames_ >= options_.maxFrames) return false;
  // vsync paced a drawn frame already; otherwise sleep out the rest of the
  // frame in the event wait, which wakes early for input.
  double spent = double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
  // At 60 fps, a pass that took 5 ms leaves about 11 ms to wait. An early wake ends the pass, and
  // the next frame starts sooner.
  if (!(drawn && device_.vsync()) && spent < frameTime) PumpEvents(frameTime - spent);
  // Events handled during the wait may have asked to quit.
  return !engine_.quitRequested();
}

void FrameLoop::ToggleFullscreen() {
  const bool on = !device_.fullscreen();
  // On failure nothing changed, so neither the redraw nor the callback is due.
  if (!device_.SetFullscreen(on)) return;
  renderer_.Invalidate();
  if (options_.onFullscreenChanged) options_.onFullscreenChanged(on);
}

void FrameLoop::PumpEvents(double waitSeconds) {
  EventSystem* events = EventSystem::instance();
  SDL_Window* window = device_.window();
  int winW = 1, winH = 1;
  if (window) SDL_GetWindowSize(window, &winW, &winH);
  OutputSize out = device_.Output();
  // Window points to output pixels (they differ on high-density screens), then to the canvas.
  auto toCanvas = [&](float x, float y) {
    return renderer_.ScreenToCanvas({x * float(out.width) / float(std::max(1, winW)),
                                     y * float(out.height) / float(std::max(1, winH))});
  };
  SDL_Event e;
  bool have;
  // Only the first event is waited for; the rest are polled below. Less than a millisecond would
  // truncate to 0, so at least 1 is used.
  if (waitSeconds > 0) have = SDL_WaitEventTimeout(&e, std::max(1, int(waitSeconds * 1000))) == 1;
  else have = SDL_PollEvent(&e) == 1;
  while (have) {
    switch (e.type) {
      // Only a request: the loop goes on until quitRequested turns true.
      case SDL_QUIT: engine_.RequestClose(); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED)
          renderer_.Invalidate();
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) events->PointerLeft();
        break;
      case SDL_MOUSEBUTTONDOWN:
        // SDL can also report touches as mouse events under this id. Fingers have their own cases
        // below, so without the check one tap would press twice.
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          events->PointerDown(toCanvas(float(e.button.x), float(e.button.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          events->PointerUp(toCanvas(float(e.button.x), float(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) events->PointerMove(toCanvas(float(e.motion.x), float(e.motion.y)));
        break;
      case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        // The scroll goes to whatever lies under the pointer, so its position is fetched here.
        SDL_GetMouseState(&mx, &my);
        // Flipped devices report the opposite sign; a preciseY of 1.5 becomes -1.5.
        float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
        events->Scroll(toCanvas(float(mx), float(my)), {e.wheel.preciseX * dir, e.wheel.preciseY * dir});
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        // Finger positions come normalised to the window.
        Vec2 p = toCanvas(e.tfinger.x * float(winW), e.tfinger.y * float(winH));
        // Fingers count from 1; 0 is the mouse.
        int id = 1 + int(e.tfinger.fingerId & 0x3fffffff);
        if (e.type == SDL_FINGERDOWN) events->PointerDown(p, id);
        else if (e.type == SDL_FINGERUP) events->PointerUp(p, id);
        else events->PointerMove(p, id);
        break;
      }
      case SDL_KEYDOWN:
        // F11 and Alt+Enter belong to the window, not to the screen.
        if (e.key.keysym.sym == SDLK_F11 ||
            ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT))) {
          // Holding the key must not flip the mode over and over. Repeats are still swallowed by
          // the break, so the screen never sees these presses.
          if (!e.key.repeat) ToggleFullscreen();
          break;
        }
        // Held keys act once, except Backspace, which goes on deleting.
        if (!e.key.repeat || e.key.keysym.sym == SDLK_BACKSPACE)
          events->KeyDown(ToKey(e.key.keysym.sym, e.key.keysym.scancode));
        break;
      case SDL_KEYUP: events->KeyUp(ToKey(e.key.keysym.sym, e.key.keysym.scancode)); break;
      case SDL_TEXTINPUT: events->TextInput(e.text.text); break;
      default: break;
    }
    have = SDL_PollEvent(&e) == 1;
  }
}

}  // namespace engine
