// The one file that includes SDL.
#include "platform/backend/sdl/sdlbackend.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/backend/sdl/sdldisplay.h"
#include "platform/backend/sdl/sdlloop.h"
#include "platform/backend/sdl/sdlpresent.h"
#include "platform/backend/sdl/sdlscrollbars.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/ui/caret.h"
#include "platform/clipbrd.h"
#include "platform/ui/compose.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"

namespace {

// Half a blink period of the caret, as the desktop's default.
constexpr uint64_t kCaretBlinkMs = 530;

// The pipe whose bytes wake SDL's wait: written by a signal handler (the
// end of the run) and by threads posting messages to the window thread.
// Made once and never closed, so that a late writer cannot hit a descriptor
// used for something else meanwhile.
int WakePipeReadEnd() {
  static const int readEnd = [] {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    // A full pipe holds enough wake-ups: a writer must never block.
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    SetMessageLoopWakeDescriptor(fds[1]);
    return fds[0];
  }();
  return readEnd;
}

// SDL takes titles in UTF-8 only: on X11 a title that is not gives window
// managers no _NET_WM_NAME at all, and they go on showing the one before.
// Bytes of another encoding become U+FFFD.
std::string TitleText(const std::string& caption) { return ReplacedUtf8(caption); }

uint16_t VirtualKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint16_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint16_t>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint16_t>(0x70 + (key - SDLK_F1));
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<uint16_t>(0x61 + (key - SDLK_KP_1));
  static const std::map<SDL_Keycode, uint16_t> kKeys = {
      {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_BACKSPACE, VK_BACK},
      {SDLK_TAB, VK_TAB},       {SDLK_SPACE, VK_SPACE},     {SDLK_LEFT, VK_LEFT},     {SDLK_RIGHT, VK_RIGHT},
      {SDLK_UP, VK_UP},         {SDLK_DOWN, VK_DOWN},       {SDLK_HOME, VK_HOME},     {SDLK_END, VK_END},
      {SDLK_PAGEUP, VK_PRIOR},  {SDLK_PAGEDOWN, VK_NEXT},   {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE},
      {SDLK_LSHIFT, VK_SHIFT},  {SDLK_RSHIFT, VK_SHIFT},    {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL},
      {SDLK_LALT, VK_MENU},     {SDLK_RALT, VK_MENU},       {SDLK_KP_0, 0x60},        {SDLK_KP_MULTIPLY, 0x6A},
      {SDLK_KP_PLUS, 0x6B},     {SDLK_KP_MINUS, 0x6D},      {SDLK_KP_PERIOD, 0x6E},   {SDLK_KP_DIVIDE, 0x6F},
      {SDLK_EQUALS, 0xBB},      {SDLK_PLUS, 0xBB},          {SDLK_COMMA, 0xBC},       {SDLK_MINUS, 0xBD},
      {SDLK_PERIOD, 0xBE},      {SDLK_SLASH, 0xBF},         {SDLK_APPLICATION, VK_APPS}};
  auto it = kKeys.find(key);
  return it == kKeys.end() ? 0 : it->second;
}

SDL_SystemCursor SystemCursor(TCursor number) {
  switch (number) {
    case crCross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case crIBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case crSizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case crSizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case crSizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case crSizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case crHourGlass: return SDL_SYSTEM_CURSOR_WAIT;
    case crNo:
    case crNoDrop: return SDL_SYSTEM_CURSOR_NO;
    case crDrag: return SDL_SYSTEM_CURSOR_HAND;
    case crHandPoint: return SDL_SYSTEM_CURSOR_HAND;
    case crSizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

// A registered cursor picture (black strokes on white) as an SDL colour
// cursor: the strokes black, the white next to them kept as an outline, the
// rest transparent.
SDL_Cursor* ColourCursor(const TCursorImage& image) {
  const TBitmap& bmp = *image.Image;
  const int32_t w = bmp.Width(), h = bmp.Height();
  if (w <= 0 || h <= 0 || w > 256 || h > 256) return nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  auto dark = [&](int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const uint8_t* p = bmp.ScanLine(y) + 3 * x;
    return p[0] + p[1] + p[2] < 3 * 128;
  };
  for (int32_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int32_t x = 0; x < w; ++x) {
      bool edge = false;
      for (int32_t dy = -1; dy <= 1 && !edge; ++dy)
        for (int32_t dx = -1; dx <= 1 && !edge; ++dx) edge = dark(x + dx, y + dy);
      row[x] = dark(x, y) ? 0xFF000000u : edge ? 0xFFFFFFFFu : 0u;
    }
  }
  SDL_Cursor* cursor = SDL_CreateColorCursor(surface, image.HotX, image.HotY);
  SDL_FreeSurface(surface);
  return cursor;
}

std::string WithLineFeeds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

std::string WithCarriageReturns(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

}  // namespace

struct SdlBackend::Impl {
  struct Window {
    SDL_Window* Native = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr;
    int32_t TextureWidth = 0, TextureHeight = 0;
    // The texture holds 32-bit pixels (blue, green, red, unused) where the
    // renderer keeps that format itself: a 24-bit texture is kept twice, as
    // given and converted to one the renderer draws.
    bool Texture32 = false;
    std::unique_ptr<TBitmap> Shown;  // the picture last uploaded
    // The window composed anew: kept from one paint to the next, so that
    // composing neither allocates nor clears a window's worth of memory
    // each time.
    std::unique_ptr<TBitmap> Composed;
    bool CaretDrawn = false;          // the caret was part of the last render
    std::string Title;                // the caption the window shows
  };
  std::map<TCustomForm*, Window> Windows;
  std::map<uint32_t, TCustomForm*> ById;
  TScrollBarClicks Bars;
  bool Quit = false;
  int64_t Uploaded = 0;
  // The caret as last seen and when it last moved (blinking starts shown).
  TCaretState Caret;
  uint64_t CaretEpoch = 0;
  // Cursors: the handle applied and the SDL cursors made so far.
  HCURSOR AppliedCursor = ~HCURSOR(0);
  std::map<HCURSOR, SDL_Cursor*> Cursors;
  // Turns the wake pipe's bytes into SDL events: SDL waits on the display's
  // connection only, and a signal does not end that wait.
  std::thread Waker;
  std::atomic<bool> Stopping{false};

  void StartWaker() {
    const int fd = WakePipeReadEnd();
    if (fd < 0) return;
    Waker = std::thread([this, fd] {
      char bytes[64];
      for (;;) {
        const ssize_t got = read(fd, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || Stopping.load()) return;
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        SDL_PushEvent(&e);
      }
    });
    SetPostedMessageWaker([] { WakeMessageLoop(); });
  }
  void StopWaker() {
    if (!Waker.joinable()) return;
    SetPostedMessageWaker({});
    Stopping.store(true);
    WakeMessageLoop();
    Waker.join();
    Stopping.store(false);
  }

  TCustomForm* FormOf(uint32_t windowId) const {
    auto it = ById.find(windowId);
    return it == ById.end() ? nullptr : it->second;
  }
  static TPoint ScreenPoint(const TCustomForm& form, int32_t x, int32_t y) {
    return TPoint{form.Left() + x, form.Top() + y};
  }

  bool CaretPhaseOn() const {
    return Caret.Visible() && ((CurrentClock().NowMs() - CaretEpoch) / kCaretBlinkMs) % 2 == 0;
  }
  // The caret's rectangle in the picture of `form`, when it belongs there.
  bool CaretRect(TCustomForm& form, TRect& rect) const {
    if (!Caret.Visible()) return false;
    TWinControl* owner = IsWindow(Caret.Owner) ? TWinControl::FindControl(Caret.Owner) : nullptr;
    if (!owner || GetParentForm(owner) != &form) return false;
    const TPoint p = owner->ClientToScreen(Caret.Pos);
    const int32_t w = Caret.Width > 0 ? Caret.Width : 1;
    rect = TRect{p.X - form.Left(), p.Y - form.Top(), p.X - form.Left() + w, p.Y - form.Top() + Caret.Height};
    return true;
  }

  // Draws the window: the texture, then the caret in its blink phase.
  void Render(TCustomForm& form, Window& win, bool present) {
    if (!win.Texture) return;
    SDL_RenderCopy(win.Renderer, win.Texture, nullptr, nullptr);
    TRect r;
    win.CaretDrawn = false;
    if (CaretPhaseOn() && win.Shown && CaretRect(form, r)) {
      r = TRect{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, win.Shown->Width()),
                std::min(r.Bottom, win.Shown->Height())};
      if (r.Left < r.Right && r.Top < r.Bottom) {
        TBitmap under;
        under.SetPixelFormat(pf24bit);
        under.SetSize(r.Width(), r.Height());
        for (int32_t y = 0; y < r.Height(); ++y)
          std::memcpy(under.ScanLine(y), win.Shown->ScanLine(r.Top + y) + 3 * r.Left, 3 * static_cast<size_t>(r.Width()));
        InvertRect(under, TRect{0, 0, r.Width(), r.Height()});
        SDL_Texture* caret = SDL_CreateTexture(win.Renderer, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STATIC,
                                               r.Width(), r.Height());
        if (caret) {
          std::vector<uint8_t> rows(3 * static_cast<size_t>(r.Width()) * r.Height());
          for (int32_t y = 0; y < r.Height(); ++y)
            std::memcpy(rows.data() + 3 * static_cast<size_t>(r.Width()) * y, under.ScanLine(y), 3 * static_cast<size_t>(r.Width()));
          SDL_UpdateTexture(caret, nullptr, rows.data(), 3 * r.Width());
          const SDL_Rect dest{r.Left, r.Top, r.Width(), r.Height()};
          SDL_RenderCopy(win.Renderer, caret, nullptr, &dest);
          SDL_DestroyTexture(caret);
          win.CaretDrawn = true;
        }
      }
    }
    if (present) SDL_RenderPresent(win.Renderer);
  }

  // Notes caret moves (the blink starts over, shown) and redraws the windows
  // whose caret look changed.
  void RefreshCaret() {
    const TCaretState now = CaretState();
    const bool moved = now.Owner != Caret.Owner || now.Pos.X != Caret.Pos.X || now.Pos.Y != Caret.Pos.Y ||
                       now.Width != Caret.Width || now.Height != Caret.Height || now.Visible() != Caret.Visible();
    if (moved) CaretEpoch = CurrentClock().NowMs();
    Caret = now;
    for (auto& [form, win] : Windows) {
      TRect r;
      const bool want = CaretPhaseOn() && CaretRect(*form, r);
      if (want != win.CaretDrawn || (moved && want)) Render(*form, win, true);
    }
  }

  void ApplyCursor() {
    const HCURSOR handle = GetCursor();
    if (handle == AppliedCursor) return;
    AppliedCursor = handle;
    if (handle == 0) {
      SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    SDL_Cursor*& cursor = Cursors[handle];
    if (!cursor) {
      const TCursorImage* image = CursorImage(handle);
      if (image && image->Image && !image->Image->Empty()) cursor = ColourCursor(*image);
      if (!cursor) {
        // The standard numbers have handles of their own (LoadStandardCursor).
        TCursor number = crArrow;
        for (TCursor c = -1; c >= -22; --c)
          if (LoadStandardCursor(c) == handle) number = c;
        cursor = SDL_CreateSystemCursor(SystemCursor(number));
      }
    }
    if (cursor) SDL_SetCursor(cursor);
  }

  void Handle(const SDL_Event& e);
};

SdlBackend::SdlBackend() : impl_(std::make_unique<Impl>()) {
  // Keep the desktop's compositor and screen saver alone; the program
  // handles its own quitting.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The close button of the last window closes its form like any other
  // window's (the form may refuse: a question about unsaved work), not the
  // whole program behind the form's back.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The software renderer draws into the window system's own framebuffer
  // (shared memory on X11), not through an OpenGL texture; see CreateNative.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("no display for the SDL window backend: ") + SDL_GetError());
  EndWhenDisplayIsLost(SDL_GetCurrentVideoDriver());
  SDL_StartTextInput();
  SetDesktopTextClipboard(TDesktopTextClipboard{
      [](const std::string& text) { SDL_SetClipboardText(WithLineFeeds(text).c_str()); },
      [](std::string& text) {
        if (!SDL_HasClipboardText()) return false;
        char* got = SDL_GetClipboardText();
        if (!got) return false;
        text = WithCarriageReturns(got);
        SDL_free(got);
        return true;
      }});
  SetModalLoop([this](TCustomForm& form) {
    const bool running = RunMessageLoop(*this, [&form] { return form.ModalResult != mrNone || !form.Showing(); });
    if (!running && form.ModalResult == mrNone) form.ModalResult = mrCancel;
  });
  impl_->StartWaker();
}

SdlBackend::~SdlBackend() {
  impl_->StopWaker();
  SetModalLoop({});
  SetDesktopTextClipboard({});
  while (!impl_->Windows.empty()) DestroyNative(*impl_->Windows.begin()->first);
  for (auto& [handle, cursor] : impl_->Cursors)
    if (cursor) SDL_FreeCursor(cursor);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string SdlBackend::VideoDriver() const {
  const char* name = SDL_GetCurrentVideoDriver();
  return name ? name : "";
}

void SdlBackend::CreateNative(TCustomForm& form) {
  Impl::Window& win = impl_->Windows[&form];
  if (win.Native) return;
  uint32_t flags = SDL_WINDOW_HIDDEN;
  if (form.BorderStyle == bsNone) flags |= SDL_WINDOW_BORDERLESS;
  if (form.BorderStyle == bsSizeable || form.BorderStyle == bsSizeToolWin) flags |= SDL_WINDOW_RESIZABLE;
  const int32_t w = std::max(form.Width(), 1), h = std::max(form.Height(), 1);
  win.Native = SDL_CreateWindow(TitleText(form.Caption).c_str(), form.Left(), form.Top(), w, h, flags);
  if (!win.Native) {
    impl_->Windows.erase(&form);
    throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  }
  // SDL's software renderer: the picture is composed here already, and the
  // renderer only copies it and the caret to the window. An OpenGL renderer
  // would load the display's GL driver for that (on a machine without a
  // graphics card Mesa's LLVM, some 60 MB and a good part of the start-up).
  // SDL_RENDER_DRIVER still chooses another one.
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (chosen && *chosen) win.Renderer = SDL_CreateRenderer(win.Native, -1, 0);
  if (!win.Renderer) win.Renderer = SDL_CreateRenderer(win.Native, -1, SDL_RENDERER_SOFTWARE);
  impl_->ById[SDL_GetWindowID(win.Native)] = &form;
}

void SdlBackend::ShowNative(TCustomForm& form, bool show) {
  auto it = impl_->Windows.find(&form);
  if (it == impl_->Windows.end() || !it->second.Native) return;
  if (show) {
    it->second.Title = form.Caption;
    SDL_SetWindowTitle(it->second.Native, TitleText(form.Caption).c_str());
    SDL_ShowWindow(it->second.Native);
    impl_->Render(form, it->second, true);
  } else {
    SDL_HideWindow(it->second.Native);
  }
}

void SdlBackend::Present(TCustomForm& form, const TBitmap& picture) {
  auto it = impl_->Windows.find(&form);
  if (it == impl_->Windows.end() || !it->second.Renderer || picture.Empty()) return;
  Impl::Window& win = it->second;
  const int32_t w = picture.Width(), h = picture.Height();
  int32_t ww = 0, wh = 0;
  SDL_GetWindowSize(win.Native, &ww, &wh);
  if (ww != w || wh != h) SDL_SetWindowSize(win.Native, w, h);
  if (!win.Texture || win.TextureWidth != w || win.TextureHeight != h) {
    if (win.Texture) SDL_DestroyTexture(win.Texture);
    SDL_RendererInfo info{};
    win.Texture32 = false;
    if (SDL_GetRendererInfo(win.Renderer, &info) == 0)
      for (uint32_t i = 0; i < info.num_texture_formats && i < std::size(info.texture_formats); ++i)
        win.Texture32 = win.Texture32 || info.texture_formats[i] == SDL_PIXELFORMAT_RGB888;
    win.Texture = SDL_CreateTexture(win.Renderer, win.Texture32 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_BGR24,
                                    SDL_TEXTUREACCESS_STREAMING, w, h);
    win.TextureWidth = w;
    win.TextureHeight = h;
    win.Shown.reset();
    if (!win.Texture) return;
  }
  // The changed rows go straight into the texture's memory: the picture's
  // rows lie bottom up, the texture's top down, and no copy of a band is
  // made between them.
  // A band not uploaded leaves nothing recorded as shown, so that the next
  // picture sends the whole window again.
  bool skipped = false;
  for (const TRect& band : ChangedBands(win.Shown.get(), picture)) {
    const size_t width = static_cast<size_t>(band.Width());
    const size_t bytes = (win.Texture32 ? 4 : 3) * width;
    const SDL_Rect r{band.Left, band.Top, band.Width(), band.Height()};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(win.Texture, &r, &pixels, &pitch) != 0) {
      skipped = true;
      continue;
    }
    if (pitch < 0 || static_cast<size_t>(pitch) < bytes) {
      SDL_UnlockTexture(win.Texture);
      skipped = true;
      continue;
    }
    for (int32_t y = band.Top; y < band.Bottom; ++y) {
      uint8_t* dest = static_cast<uint8_t*>(pixels) + static_cast<size_t>(pitch) * static_cast<size_t>(y - band.Top);
      const uint8_t* source = picture.ScanLine(y) + 3 * band.Left;
      if (!win.Texture32) {
        std::memcpy(dest, source, bytes);
        continue;
      }
      for (size_t x = 0; x < width; ++x, dest += 4, source += 3) {
        const uint32_t pixel = source[0] | (uint32_t{source[1]} << 8) | (uint32_t{source[2]} << 16);
        std::memcpy(dest, &pixel, 4);
      }
    }
    SDL_UnlockTexture(win.Texture);
    impl_->Uploaded += static_cast<int64_t>(band.Width()) * band.Height();
  }
  if (skipped) {
    win.Shown.reset();
  } else {
    if (!win.Shown) win.Shown = std::make_unique<TBitmap>();
    win.Shown->Assign(picture);
  }
  impl_->Caret = CaretState();
  impl_->Render(form, win, true);
  impl_->ApplyCursor();
}

void SdlBackend::FormPainted(TCustomForm& form) {
  auto it = impl_->Windows.find(&form);
  if (it == impl_->Windows.end()) {
    Backend::FormPainted(form);
    return;
  }
  std::unique_ptr<TBitmap>& composed = it->second.Composed;
  if (!composed) composed = std::make_unique<TBitmap>();
  ComposeWindowImage(form, *composed);
  Present(form, *composed);
}

void SdlBackend::DestroyNative(TCustomForm& form) {
  auto it = impl_->Windows.find(&form);
  if (it == impl_->Windows.end()) return;
  Impl::Window& win = it->second;
  if (win.Texture) SDL_DestroyTexture(win.Texture);
  if (win.Renderer) SDL_DestroyRenderer(win.Renderer);
  if (win.Native) {
    impl_->ById.erase(SDL_GetWindowID(win.Native));
    SDL_DestroyWindow(win.Native);
  }
  impl_->Windows.erase(it);
}

void SdlBackend::Impl::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: Quit = true; return;
    case SDL_MOUSEMOTION: {
      TCustomForm* form = FormOf(e.motion.windowID);
      if (!form) return;
      const TPoint p = ScreenPoint(*form, e.motion.x, e.motion.y);
      if (!Bars.Move(p)) InputMouseMove(p.X, p.Y);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      TCustomForm* form = FormOf(e.button.windowID);
      if (!form) return;
      const TPoint p = ScreenPoint(*form, e.button.x, e.button.y);
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      TMouseButton button;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT: button = mbLeft; break;
        case SDL_BUTTON_RIGHT: button = mbRight; break;
        case SDL_BUTTON_MIDDLE: button = mbMiddle; break;
        default: return;
      }
      if (button == mbLeft && (down ? Bars.Press(p) : Bars.Release(p))) return;
      InputMouseButton(button, down, p.X, p.Y);
      return;
    }
    case SDL_MOUSEWHEEL: {
      TCustomForm* form = FormOf(e.wheel.windowID);
      if (!form || e.wheel.y == 0) return;
      const int32_t notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      const TPoint p = ScreenPoint(*form, e.wheel.mouseX, e.wheel.mouseY);
      if (!Bars.Wheel(p, notches)) InputMouseWheel(notches * WHEEL_DELTA, p.X, p.Y);
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (const uint16_t vk = VirtualKey(e.key.keysym.sym)) InputKey(vk, e.type == SDL_KEYDOWN);
      return;
    }
    case SDL_TEXTINPUT: {
      const std::string text(e.text.text, strnlen(e.text.text, sizeof e.text.text));
      size_t pos = 0;
      while (pos < text.size()) InputChar(static_cast<uint32_t>(NextCodePoint(text, pos)));
      return;
    }
    case SDL_WINDOWEVENT: {
      TCustomForm* form = FormOf(e.window.windowID);
      if (!form) return;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (e.window.data1 != form->Width() || e.window.data2 != form->Height())
            form->SetBounds(form->Left(), form->Top(), e.window.data1, e.window.data2);
          return;
        case SDL_WINDOWEVENT_MOVED:
          if (e.window.data1 != form->Left() || e.window.data2 != form->Top())
            form->SetBounds(e.window.data1, e.window.data2, form->Width(), form->Height());
          return;
        case SDL_WINDOWEVENT_CLOSE: form->Close(); return;
        case SDL_WINDOWEVENT_FOCUS_GAINED: {
          TWinControl* focused = TWinControl::FindControl(GetFocus());
          if (focused && GetParentForm(focused) == form) return;
          if (form->ActiveControl() && form->ActiveControl()->CanFocus())
            form->SetFocusedControl(form->ActiveControl());
          else if (form->Enabled())
            SetFocusWindow(form->Handle());
          return;
        }
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Shift keys released in another program's window would stay
          // down here.
          for (const uint16_t key : {VK_SHIFT, VK_CONTROL, VK_MENU})
            if (GetAsyncKeyState(key) & 0x8000) InputKey(key, false);
          return;
        case SDL_WINDOWEVENT_LEAVE:
          // Without a button held the mouse leaves our windows (hover ends).
          if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000) && !(GetAsyncKeyState(VK_RBUTTON) & 0x8000) &&
              !(GetAsyncKeyState(VK_MBUTTON) & 0x8000) && !Bars.Tracking())
            InputMouseMove(INT32_MIN / 2, INT32_MIN / 2);
          return;
        case SDL_WINDOWEVENT_EXPOSED: {
          auto it = Windows.find(form);
          if (it != Windows.end()) Render(*form, it->second, true);
          return;
        }
        default: return;
      }
    }
    default: return;
  }
}

void SdlBackend::PresentChanges() {
  std::vector<TCustomForm*> forms;
  for (auto& [form, win] : impl_->Windows)
    if (win.Shown && form->Showing()) forms.push_back(form);
  for (TCustomForm* form : forms) {
    // A form's caption is a plain field: a changed one reaches the title here.
    Impl::Window& shown = impl_->Windows[form];
    if (shown.Native && shown.Title != form->Caption) {
      shown.Title = form->Caption;
      SDL_SetWindowTitle(shown.Native, TitleText(shown.Title).c_str());
    }
    if (!shown.Composed) shown.Composed = std::make_unique<TBitmap>();
    TBitmap& picture = *shown.Composed;
    ComposeWindowImage(*form, picture);
    auto it = impl_->Windows.find(form);
    if (it != impl_->Windows.end() && !ChangedBands(it->second.Shown.get(), picture).empty()) Present(*form, picture);
  }
}

bool SdlBackend::PollInput() {
  PresentChanges();
  SDL_Event e;
  while (!impl_->Quit && SDL_PollEvent(&e)) impl_->Handle(e);
  impl_->RefreshCaret();
  impl_->ApplyCursor();
  return !impl_->Quit;
}

void SdlBackend::WaitUntil(uint64_t DeadlineMs) {
  PresentChanges();
  impl_->ApplyCursor();
  const uint64_t now = CurrentClock().NowMs();
  uint64_t deadline = DeadlineMs;
  if (impl_->Caret.Visible()) {
    const uint64_t phases = (now - impl_->CaretEpoch) / kCaretBlinkMs + 1;
    deadline = std::min(deadline, impl_->CaretEpoch + phases * kCaretBlinkMs);
  }
  if (deadline <= now) return;
  // Nothing due: the wait ends with the next event (the wake pipe's
  // included) and no sooner.
  if (deadline == std::numeric_limits<uint64_t>::max() && impl_->Waker.joinable()) {
    SDL_WaitEvent(nullptr);
    return;
  }
  // Without the waker, a signal is seen within the longest wait.
  constexpr uint64_t kLongestWaitMs = 100;
  if (!impl_->Waker.joinable()) deadline = std::min(deadline, now + kLongestWaitMs);
  const uint64_t wait = std::min<uint64_t>(deadline - now, static_cast<uint64_t>(std::numeric_limits<int>::max()));
  SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
}

const TBitmap* SdlBackend::Presented(const TCustomForm& form) const {
  auto it = impl_->Windows.find(const_cast<TCustomForm*>(&form));
  return it == impl_->Windows.end() ? nullptr : it->second.Shown.get();
}

int64_t SdlBackend::UploadedPixels() const { return impl_->Uploaded; }

std::string SdlBackend::WindowTitle(const TCustomForm& form) const {
  auto it = impl_->Windows.find(const_cast<TCustomForm*>(&form));
  if (it == impl_->Windows.end() || !it->second.Native) return "";
  const char* title = SDL_GetWindowTitle(it->second.Native);
  return title ? title : "";
}

bool SdlBackend::PushInput(const TCustomForm& form, const TSdlInput& input) {
  auto it = impl_->Windows.find(const_cast<TCustomForm*>(&form));
  if (it == impl_->Windows.end() || !it->second.Native) return false;
  const uint32_t id = SDL_GetWindowID(it->second.Native);
  SDL_Event e{};
  const uint8_t button = input.Button == mbRight ? SDL_BUTTON_RIGHT : input.Button == mbMiddle ? SDL_BUTTON_MIDDLE
                                                                                               : SDL_BUTTON_LEFT;
  switch (input.Kind) {
    case TSdlInput::Motion:
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = id;
      e.motion.x = input.X;
      e.motion.y = input.Y;
      break;
    case TSdlInput::ButtonDown:
    case TSdlInput::ButtonUp:
      e.type = input.Kind == TSdlInput::ButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = id;
      e.button.button = button;
      e.button.state = input.Kind == TSdlInput::ButtonDown ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = input.X;
      e.button.y = input.Y;
      break;
    case TSdlInput::Wheel:
      e.type = SDL_MOUSEWHEEL;
      e.wheel.windowID = id;
      e.wheel.y = input.Notches;
      e.wheel.preciseY = static_cast<float>(input.Notches);
      e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      e.wheel.mouseX = input.X;
      e.wheel.mouseY = input.Y;
      break;
    case TSdlInput::KeyDown:
    case TSdlInput::KeyUp: {
      const SDL_Keycode key = SDL_GetKeyFromName(input.Key.c_str());
      if (key == SDLK_UNKNOWN) return false;
      e.type = input.Kind == TSdlInput::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.windowID = id;
      e.key.state = input.Kind == TSdlInput::KeyDown ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.sym = key;
      e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
      break;
    }
    case TSdlInput::Text:
      if (input.Key.empty() || input.Key.size() >= sizeof e.text.text) return false;
      e.type = SDL_TEXTINPUT;
      e.text.windowID = id;
      std::memcpy(e.text.text, input.Key.data(), input.Key.size());
      break;
    case TSdlInput::Resize:
      e.type = SDL_WINDOWEVENT;
      e.window.windowID = id;
      e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
      e.window.data1 = input.X;
      e.window.data2 = input.Y;
      break;
    case TSdlInput::Close:
      e.type = SDL_WINDOWEVENT;
      e.window.windowID = id;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      break;
  }
  return SDL_PushEvent(&e) == 1;
}

bool SdlBackend::ReadBack(const TCustomForm& form, TBitmap& dest) {
  auto it = impl_->Windows.find(const_cast<TCustomForm*>(&form));
  if (it == impl_->Windows.end() || !it->second.Renderer || !it->second.Texture) return false;
  Impl::Window& win = it->second;
  impl_->Render(*it->first, win, false);
  const int32_t w = win.TextureWidth, h = win.TextureHeight;
  std::vector<uint8_t> rows(3 * static_cast<size_t>(w) * h);
  const int result = SDL_RenderReadPixels(win.Renderer, nullptr, SDL_PIXELFORMAT_BGR24, rows.data(), 3 * w);
  SDL_RenderPresent(win.Renderer);
  if (result != 0) return false;
  dest.SetPixelFormat(pf24bit);
  dest.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y) std::memcpy(dest.ScanLine(y), rows.data() + 3 * static_cast<size_t>(w) * y, 3 * static_cast<size_t>(w));
  return true;
}
