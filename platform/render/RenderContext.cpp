#include "platform/render/RenderContext.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

bool videoDriverIs(const char* name) {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, name) == 0;
}

}  // namespace

RenderContextResult RenderContext::openWindow(const WindowSettings& settings) {
  return open(false, settings);
}

RenderContextResult RenderContext::openOffscreen(glm::ivec2 size) {
  WindowSettings settings;
  settings.size = glm::max(size, glm::ivec2(1));
  settings.resizable = false;
  settings.vsync = 0;
  return open(true, settings);
}

RenderContextResult RenderContext::open(bool offscreen, const WindowSettings& settings) {
  RenderContextResult result;
#if defined(__linux__)
  // With no display to talk to, SDL would try Wayland (which prints its own complaint) and then
  // fall back to a driver that shows nothing; say it in one line instead.
  if (!offscreen && std::getenv("SDL_VIDEODRIVER") == nullptr &&
      std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    result.error =
        "no display available (DISPLAY and WAYLAND_DISPLAY are not set); run with "
        "--headless or --offscreen";
    return result;
  }
#endif
  // The offscreen driver needs no display; SDL_VIDEODRIVER in the environment still wins.
  if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  const bool videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (!videoUp) {
    result.error = offscreen ? std::string("cannot start offscreen rendering: ") + SDL_GetError()
                             : std::string("no display available (") + SDL_GetError() +
                                   "); run with --headless or --offscreen";
    return result;
  }
  // From here on the context's destructor undoes whatever was set up.
  std::unique_ptr<RenderContext> context(new RenderContext());
  context->offscreen_ = offscreen;
  // The dummy driver has no GL. A window on the offscreen driver (asked for by name in
  // SDL_VIDEODRIVER) is one nobody sees, yet it runs as a window does: tests use it.
  if (!offscreen && videoDriverIs("dummy")) {
    result.error = std::string("no display available (SDL video driver '") +
                   SDL_GetCurrentVideoDriver() + "'); run with --headless or --offscreen";
    return result;
  }

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Multisampling happens in the renderer's own framebuffers, not in the window's.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (offscreen) flags |= SDL_WINDOW_HIDDEN;
  if (!offscreen && settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (!offscreen && settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  context->window_ =
      SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       settings.size.x, settings.size.y, flags);
  if (context->window_ == nullptr) {
    result.error = std::string(offscreen ? "cannot create the offscreen surface: "
                                         : "cannot open the window: ") +
                   SDL_GetError();
    return result;
  }
  context->glContext_ = SDL_GL_CreateContext(context->window_);
  if (context->glContext_ == nullptr) {
    result.error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return result;
  }
  if (epoxy_gl_version() < 33) {
    result.error = "OpenGL 3.3 or newer is needed, the driver offers " +
                   std::to_string(epoxy_gl_version() / 10) + "." +
                   std::to_string(epoxy_gl_version() % 10);
    return result;
  }
  context->fullscreen_ = !offscreen && settings.fullscreen;
  context->offscreenSize_ = settings.size;
  context->setVsync(settings.vsync);
  spdlog::debug("render context: {}", context->describe());
  result.context = std::move(context);
  return result;
}

RenderContext::~RenderContext() {
  if (glContext_ != nullptr) SDL_GL_DeleteContext(glContext_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 RenderContext::drawableSize() const {
  if (offscreen_) return offscreenSize_;
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(window_, &width, &height);
  return {std::max(width, 1), std::max(height, 1)};
}

void RenderContext::present() {
  if (!offscreen_) SDL_GL_SwapWindow(window_);
}

void RenderContext::setTitle(const std::string& title) {
  if (window_ && !offscreen_) SDL_SetWindowTitle(window_, title.c_str());
}

void RenderContext::setFullscreen(bool fullscreen) {
  if (offscreen_ || fullscreen == fullscreen_) return;
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    spdlog::warn("cannot switch fullscreen {}: {}", fullscreen ? "on" : "off", SDL_GetError());
    return;
  }
  fullscreen_ = fullscreen;
}

void RenderContext::setVsync(int count) {
  count = std::clamp(count, 0, 4);
  if (SDL_GL_SetSwapInterval(count) != 0) {
    // Not every driver can skip refreshes; fall back to plain vsync, then none.
    count = count > 1 && SDL_GL_SetSwapInterval(1) == 0 ? 1 : 0;
    if (count == 0) SDL_GL_SetSwapInterval(0);
  }
  vsync_ = count;
}

void RenderContext::setOffscreenSize(glm::ivec2 size) {
  if (offscreen_) offscreenSize_ = glm::max(size, glm::ivec2(1));
}

void RenderContext::setScreenSaverAllowed(bool allowed) {
  if (allowed) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}

std::string RenderContext::describe() const {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return std::string(version != nullptr ? version : "?") + " on " +
         (renderer != nullptr ? renderer : "?");
}

}  // namespace platform
