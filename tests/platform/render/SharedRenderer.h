#pragma once
// One offscreen GL context and renderer for a whole test suite: contexts are slow to make on
// llvmpipe. A suite opens them in SetUpTestSuite and skips its cases with the reason when they
// could not be made.

#include <memory>
#include <string>

#include "platform/render/RenderContext.h"
#include "platform/render/Renderer.h"

namespace testing_support {

/// Opens an offscreen context of `size` and a renderer on it; on failure `context` or `renderer`
/// stays empty or not ready, and `skipReason` says why.
inline void openSharedRenderer(glm::ivec2 size, std::unique_ptr<platform::RenderContext>& context,
                               std::unique_ptr<platform::Renderer>& renderer,
                               std::string& skipReason) {
  platform::RenderContextResult opened = platform::RenderContext::openOffscreen(size);
  if (!opened.context) {
    skipReason = opened.error;
    return;
  }
  context = std::move(opened.context);
  renderer = std::make_unique<platform::Renderer>(*context);
  if (!renderer->ready()) skipReason = "the renderer's shaders did not build (see the log)";
}

/// A test fixture `Base` whose suite shares one offscreen renderer of `Width` × `Height`; each case
/// starts with `if (!haveRenderer()) GTEST_SKIP() << skipMessage();`.
template <class Base, int Width, int Height>
class WithSharedRenderer : public Base {
 protected:
  static void SetUpTestSuite() {
    openSharedRenderer({Width, Height}, context, renderer, *skipReason);
  }
  static void TearDownTestSuite() {
    renderer.reset();
    context.reset();
  }
  static bool haveRenderer() { return renderer && renderer->ready(); }
  static std::string skipMessage() { return "no offscreen OpenGL 3.3 context: " + *skipReason; }

  static inline std::unique_ptr<platform::RenderContext> context;
  static inline std::unique_ptr<platform::Renderer> renderer;
  static inline std::unique_ptr<std::string> skipReason = std::make_unique<std::string>();
};

}  // namespace testing_support
