#pragma once
// The window and its OpenGL 3.3 core context, or an offscreen context with no window on screen
// (SDL's offscreen driver: EGL on llvmpipe where there is no display). Owns SDL's video subsystem
// while it lives; one context per process.

#include <memory>
#include <string>

#include <glm/glm.hpp>

struct SDL_Window;

namespace platform {

/// How the game window opens.
struct WindowSettings {
  std::string title = "Ironfield";
  glm::ivec2 size{1280, 720};  ///< pixels
  bool resizable = true;
  bool fullscreen = false;  ///< desktop-sized borderless fullscreen
  int vsync = 1;            ///< vertical sync count: 0 off, 1 every refresh, 2 every second one
};

class RenderContext;

/// A context, or why there is none.
struct RenderContextResult {
  std::unique_ptr<RenderContext> context;
  std::string error;  ///< one line, set when `context` is null
};

/// A current GL context with either a window or a fixed offscreen size.
class RenderContext {
 public:
  /// Opens the game window. Fails with a one-line reason when there is no display.
  [[nodiscard]] static RenderContextResult openWindow(const WindowSettings& settings = {});
  /// Opens a context that draws only into memory, `size` pixels.
  [[nodiscard]] static RenderContextResult openOffscreen(glm::ivec2 size = {1280, 720});

  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;
  ~RenderContext();

  /// True when nothing is shown on screen.
  bool offscreen() const { return offscreen_; }
  /// Pixels drawn into: the window's drawable size, or the offscreen size.
  glm::ivec2 drawableSize() const;
  /// Shows the frame drawn since the last call (swaps the window's buffers; nothing offscreen).
  void present();

  /// Switches between windowed and desktop fullscreen.
  void setFullscreen(bool fullscreen);
  /// True in desktop fullscreen.
  bool fullscreen() const { return fullscreen_; }
  /// Vertical sync count: 0 off, 1, 2; a count the driver refuses falls back to 1, then off.
  void setVsync(int count);
  /// The vertical sync count in force.
  int vsync() const { return vsync_; }
  /// Changes the offscreen size (pixels); a window's size is the user's.
  void setOffscreenSize(glm::ivec2 size);
  /// The window's title (nothing offscreen).
  void setTitle(const std::string& title);
  /// Lets the screen saver and display sleep run, or holds them off while the game plays.
  void setScreenSaverAllowed(bool allowed);

  /// GL_VERSION and GL_RENDERER strings, for the log and bug reports.
  std::string describe() const;
  /// The SDL window (hidden for an offscreen context), for the input feed.
  SDL_Window* window() const { return window_; }

 private:
  RenderContext() = default;
  static RenderContextResult open(bool offscreen, const WindowSettings& settings);

  SDL_Window* window_ = nullptr;
  void* glContext_ = nullptr;
  bool offscreen_ = false;
  bool fullscreen_ = false;
  int vsync_ = 0;
  glm::ivec2 offscreenSize_{0};
};

}  // namespace platform
