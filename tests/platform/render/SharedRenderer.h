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

}  // namespace testing_support
