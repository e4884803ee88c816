#pragma once
// What a scene tells the renderer: cameras, the light, mesh renderers with their materials, the
// look of the sky and ambient light, and the damage outline of unit models. Plain data components;
// the renderer reads them each frame, game code changes them, nothing here touches GL.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/InternedName.h"
#include "platform/core/Math.h"
#include "platform/render/scene/SharedList.h"

namespace platform {

/// A perspective camera. The one tagged "MainCamera" is the main camera.
class Camera : public Behaviour {
 public:
  float fieldOfView = 60.0f;  ///< vertical, degrees
  float nearClip = 0.3f;      ///< world units
  float farClip = 1000.0f;    ///< world units
  int cullingMask = -1;       ///< layers drawn (bit per layer)
  int depth = 0;              ///< cameras draw in ascending depth

  template <class V>
  void visit(V& v) {
    v("fieldOfView", fieldOfView);
    v("nearClip", nearClip);
    v("farClip", farClip);
    v("cullingMask", cullingMask);
    v("depth", depth);
  }
  /// The enabled camera on the active object tagged "MainCamera" in `scene`, or nullptr.
  static Camera* main(const class Scene& scene);
};

/// The directional light (its forward axis is the light direction).
class Light : public Behaviour {
 public:
  Color color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 1.0f;
  bool shadows = true;

  template <class V>
  void visit(V& v) {
    v("color", color);
    v("intensity", intensity);
    v("shadows", shadows);
  }
};

/// One material of a renderer: a shader by name and a colour.
struct MaterialSlot {
  std::string shader = "Standard";  ///< "Standard" (lit) or "Unlit/UnlitAlphaWithFade"
  Color color{1.0f};
  std::string texture;  ///< optional texture resource name
  /// Ground look worked into the colour: "", "sand", "grass", "meadow" or "flagstones".
  std::string pattern;

  template <class V>
  void visit(V& v) {
    v("shader", shader);
    v("color", color);
    v("texture", texture);
    v("pattern", pattern);
  }
  friend bool operator==(const MaterialSlot&, const MaterialSlot&) = default;
};

/// One material of every new renderer (a lit white "Standard"), shared until one is changed.
const std::shared_ptr<const std::vector<MaterialSlot>>& defaultMaterials();

/// Draws a mesh with the object's transform, times the renderer's own local pose (identity unless
/// set: a rigid part folded into the joint it hangs on). An object may hold several.
class MeshRenderer : public Behaviour {
 public:
  /// "cube", "sphere", "capsule", "cylinder", "plane", "quad" or "terrain" (the object's Terrain).
  InternedName mesh = "cube";
  /// Shared with the renderer's original; write through `materials.edit()` or `material()`.
  SharedList<MaterialSlot> materials{defaultMaterials()};
  bool castShadows = true;
  /// What the part is (say "TeamBody"); team paint picks its parts by this name.
  InternedName label;
  Vec3 localPosition{0.0f};                    ///< relative to the object, world units
  Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< relative to the object
  Vec3 localScale{1.0f};                       ///< relative to the object

  template <class V>
  void visit(V& v) {
    v("mesh", mesh);
    v("materials", materials);
    v("castShadows", castShadows);
    v("label", label);
    v("localPosition", localPosition);
    v("localRotation", localRotation);
    v("localScale", localScale);
  }
  /// The first material, to change (every renderer has at least one when drawn); un-shares.
  MaterialSlot& material() {
    std::vector<MaterialSlot>& slots = materials.edit();
    if (slots.empty()) slots.emplace_back();
    return slots.front();
  }
  /// True when the renderer draws at its object's own pose.
  bool atObjectPose() const {
    return localPosition == Vec3(0.0f) && localRotation == Quat(1.0f, 0.0f, 0.0f, 0.0f) &&
           localScale == Vec3(1.0f);
  }
};

/// Scene-wide look: ambient grey, sky and fog colours. The first one in the scene counts.
class RenderSettings : public Behaviour {
 public:
  Color ambient{0.45f, 0.45f, 0.5f, 1.0f};
  Color skyTop{0.36f, 0.56f, 0.86f, 1.0f};
  Color skyHorizon{0.78f, 0.86f, 0.95f, 1.0f};
  Color fogColor{0.78f, 0.86f, 0.95f, 1.0f};
  float fogStart = 80.0f;  ///< world units
  float fogEnd = 400.0f;   ///< world units

  template <class V>
  void visit(V& v) {
    v("ambient", ambient);
    v("skyTop", skyTop);
    v("skyHorizon", skyHorizon);
    v("fogColor", fogColor);
    v("fogStart", fogStart);
    v("fogEnd", fogEnd);
  }
};

/// The colours of every new outline.
const std::shared_ptr<const std::vector<Color>>& defaultOutlineColors();

/// The outline effect of a unit model: enabled flag and a colour slot (0 damage, 2 highlight).
class ModelOutline : public Behaviour {
 public:
  int color = 0;  ///< index into colors
  /// Damage red, white, highlight gold; shared by every outline until one is changed.
  SharedList<Color> colors{defaultOutlineColors()};
  float width = 0.05f;  ///< world units

  template <class V>
  void visit(V& v) {
    v("color", color);
    v("colors", colors);
    v("width", width);
  }
};

/// A soft round shadow on the ground under the object (a unit's feet), drawn by the renderer in
/// one instanced pass for every such object; the shadow map adds the exact shape where it reaches.
class ContactShadow : public Behaviour {
 public:
  float radius = 0.5f;    ///< world units, times the object's scale
  float opacity = 0.45f;  ///< darkness at the centre, 0 … 1

  template <class V>
  void visit(V& v) {
    v("radius", radius);
    v("opacity", opacity);
  }
};

/// Registers the rendering components.
void registerRenderSceneComponents();

}  // namespace platform
