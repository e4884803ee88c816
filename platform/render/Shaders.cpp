/*
 * Holds the GLSL programs the renderer draws with, as plain strings that GL compiles at run time.
 * Mesh instances pass through one vertex stage into either the lit or the unlit fragment stage,
 * and the depth pass places the same geometry again for the shadow map that the lit stage reads.
 * Sky, particles, bars and interface have their own pairs, and the sky, particle and bar stages
 * build their corners from gl_VertexID. The C++ compiler checks none of this: an output and input
 * that disagree between two stages show up only when GL links the program.
 */
#include "platform/render/Shaders.h"

namespace platform::shaders {

// The model matrix arrives as four columns in attributes 3 to 6. With a scale of (2, 1, 1) the
// cofactor columns become (1, 0, 0), (0, 2, 0) and (0, 0, 2), so a normal (1, 1, 0) turns into (1,
// 2, 0) and stays perpendicular to the stretched surface. A mirrored model has a negative
// determinant, which would turn the normals inward; the handedness factor turns them back. The
// result is not unit length, so the fragment stage has to normalise it.
const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  mat3 m = mat3(model);
  // The cofactor matrix is the normal matrix up to scale: no inverse per vertex.
  vec3 c0 = cross(m[1], m[2]);
  mat3 cofactor = mat3(c0, cross(m[2], m[0]), cross(m[0], m[1]));
  float handedness = dot(m[0], c0) < 0.0 ? -1.0 : 1.0;
  vNormal = cofactor * aNormal * handedness;
  vWorld = world.xyz;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * world;
}
)";

// Light is summed in linear space: the texture, tint and ground pattern multiply first, toLinear
// follows, and toDisplay comes last, after the fog. Shadow dims only the sun and its highlight,
// never the ambient part, and surfaces facing away skip the lookup. shadowAt takes the first
// cascade whose end lies beyond the point's depth, or else the last, so uCascadeCount may not
// exceed the four matrices. With uShadowDistance 100 the fade starts at 85, and at 92.5 half the
// shadow is left. The lookup offset along the normal grows from 1 texel facing the sun to 2.5 at
// grazing angles.
const char* const kStandardFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform sampler2DArrayShadow uShadowMap;
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
uniform vec3 uLightDirection;  // unit, the way the light travels
uniform vec3 uLightColor;      // linear, times intensity
uniform vec3 uAmbientSky;      // linear
uniform vec3 uAmbientGround;   // linear
uniform int uFogEnabled;
uniform vec3 uFogColor;        // linear
uniform vec2 uFogRange;        // start, end in world units
uniform int uCascadeCount;     // 0: no shadow
uniform mat4 uShadowMatrices[4];
uniform vec4 uCascadeEnds;     // camera depth where each cascade ends
uniform vec4 uTexelSizes;      // world units per shadow texel, per cascade
uniform float uShadowDistance;
uniform float uShadowStrength;
uniform float uShadowMapSize;
uniform int uPattern;          // ground pattern: 0 none, 1 sand, 2 grass, 3 meadow, 4 flagstones
out vec4 fragColor;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x),
             mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}

// Brightness and tint the ground pattern puts on the albedo at world point xz.
vec3 patternAt(vec2 xz) {
  float broad = noise(xz * 0.05) * 0.6 + noise(xz * 0.21) * 0.4;
  if (uPattern == 1) {
    // Wind ripples about a unit apart, bent by the broad noise, over slow dunes of colour.
    float ripple = sin(xz.x * 3.2 + xz.y * 1.1 + broad * 9.0);
    return vec3(0.9 + 0.16 * broad + 0.05 * ripple);
  }
  float fine = noise(xz * 1.7);
  if (uPattern == 2 || uPattern == 3) {
    vec3 grass = mix(vec3(0.82, 0.9, 0.78), vec3(1.1, 1.06, 0.9), broad) * (0.92 + 0.16 * fine);
    if (uPattern == 2) return grass;
    // Trodden tracks winding across the field along x.
    float track = abs(xz.y - 4.0 - 7.0 * sin(xz.x * 0.045 + 1.3) - 3.0 * noise(xz * 0.08));
    float dirt = 1.0 - smoothstep(1.2, 2.6 + 1.2 * fine, track);
    return mix(grass, vec3(1.45, 1.08, 0.78) * (0.9 + 0.2 * fine), dirt * 0.85);
  }
  if (uPattern == 4) {
    // Rows of stones 1.6 units deep, each row shifted by half a stone, dark joints between them.
    vec2 p = vec2(xz.x / 2.2, xz.y / 1.6);
    p.x += 0.5 * mod(floor(p.y), 2.0);
    vec2 cell = floor(p);
    vec2 f = fract(p);
    float joint = min(min(f.x, 1.0 - f.x) * 2.2, min(f.y, 1.0 - f.y) * 1.6);
    float stone = 0.86 + 0.22 * hash(cell) + 0.06 * fine;
    return vec3(stone * mix(0.55, 1.0, smoothstep(0.03, 0.09, joint)));
  }
  return vec3(1.0);
}

// Gamma 2 instead of 2.2: nearly the same picture for a fraction of the cost of pow().
vec3 toLinear(vec3 c) { return c * c; }
vec3 toDisplay(vec3 c) { return sqrt(max(c, vec3(0.0))); }

float shadowAt(vec3 world, vec3 normal, float facing) {
  if (uCascadeCount == 0) return 1.0;
  float depth = dot(world - uCameraPosition, uCameraForward);
  if (depth > uShadowDistance) return 1.0;
  int cascade = 0;
  for (int i = 0; i < uCascadeCount - 1; ++i) {
    if (depth > uCascadeEnds[i]) cascade = i + 1;
  }
  // Push the lookup off the surface by about a texel: no acne on lit faces, little peter-panning.
  float texel = uTexelSizes[cascade];
  vec3 offset = normal * texel * (1.0 + 1.5 * (1.0 - facing)) - uLightDirection * texel * 0.5;
  vec4 p = uShadowMatrices[cascade] * vec4(world + offset, 1.0);
  vec3 uvz = p.xyz / p.w * 0.5 + 0.5;
  if (any(lessThan(uvz.xy, vec2(0.0))) || any(greaterThan(uvz.xy, vec2(1.0))) || uvz.z > 1.0) {
    return 1.0;
  }
  // Four bilinear compares around the point: a soft 4 × 4 texel footprint.
  float step = 0.75 / uShadowMapSize;
  float lit = 0.0;
  lit += texture(uShadowMap, vec4(uvz.xy + vec2(-step, -step), float(cascade), uvz.z));
  lit += texture(uShadowMap, vec4(uvz.xy + vec2(step, -step), float(cascade), uvz.z));
  lit += texture(uShadowMap, vec4(uvz.xy + vec2(-step, step), float(cascade), uvz.z));
  lit += texture(uShadowMap, vec4(uvz.xy + vec2(step, step), float(cascade), uvz.z));
  lit *= 0.25;
  float fade = smoothstep(uShadowDistance * 0.85, uShadowDistance, depth);
  return mix(mix(1.0, lit, uShadowStrength), 1.0, fade);
}

void main() {
  vec4 texel = texture(uTexture, vUv);
  vec3 base = vColor.rgb * texel.rgb;
  if (uPattern != 0) base = clamp(base * patternAt(vWorld.xz), 0.0, 1.0);
  vec3 albedo = toLinear(base);
  vec3 n = normalize(vNormal);
  vec3 toLight = -uLightDirection;
  float facing = dot(n, toLight);
  float diffuse = max(facing, 0.0);
  float shadow = diffuse > 0.0 ? shadowAt(vWorld, n, diffuse) : 0.0;
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 toEye = normalize(uCameraPosition - vWorld);
  float h = max(dot(n, normalize(toLight + toEye)), 0.0);
  float h8 = h * h;
  h8 *= h8;
  h8 *= h8;
  float highlight = h8 * h8 * h8 * 0.12 * diffuse;  // h^24
  vec3 color = albedo * (ambient + uLightColor * diffuse * shadow) + uLightColor * highlight * shadow;
  if (uFogEnabled != 0) {
    float distance = length(vWorld - uCameraPosition);
    float fog = clamp((distance - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
    color = mix(color, uFogColor, fog);
  }
  fragColor = vec4(toDisplay(color), 1.0);
}
)";

// The product goes out as it is, with no light, fog or gamma step, so colours count as display
// values. This agrees with the lit stage, where a base of 0.5 under a total light of 1 becomes
// 0.25 in linear space and 0.5 again on output. Unlike the lit stage, which writes an alpha of 1,
// this one passes the alpha on for blending.
const char* const kUnlitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// Attributes 0 and 3 to 6 have the same meaning as in kMeshVertex, so one vertex layout can feed
// both, and a location moved in one must move in the other. The position has to be computed from
// the same model matrix too, or shadows would part from the meshes that throw them. Here
// uViewProjection is the matrix of the light's cascade, not the camera's.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProjection;
void main() {
  gl_Position = uViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

// Depth is written without any fragment output, so the body can stay empty. As nothing is sampled
// or discarded, a mesh casts the shadow of its full geometry, even where its texture is
// transparent.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// Needs no vertex buffer, just a draw of three vertices: ids 0, 1 and 2 give (-1, -1), (3, -1) and
// (-1, 3), a triangle that contains the whole screen square. With z equal to w the depth is
// exactly 1, so against a buffer cleared to 1 the depth test must accept equal values, or no sky
// appears.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  // One triangle over the whole screen, at the far plane.
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view ray is the difference of two unprojected points, so it needs no camera position. Both
// branches give uHorizon at up = 0, which leaves no seam there. Below the horizon the ground
// colour is complete at up = -0.4, since 0.4 × 2.5 reaches 1. The sign change and the branch keep
// the base of pow() from being negative, where its result is undefined. The colours are written
// without a gamma step.
const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
  vec4 nearPoint = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
  vec4 farPoint = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 ray = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
  float up = ray.y;
  vec3 color = up >= 0.0 ? mix(uHorizon, uZenith, pow(up, 0.6))
                         : mix(uHorizon, uGround, pow(min(-up * 2.5, 1.0), 0.8));
  fragColor = vec4(color, 1.0);
}
)";

// Ids 0 to 3 give the corners (-1, -1), (1, -1), (-1, 1) and (1, 1), the order of a four-vertex
// triangle strip. The w of aPositionSize is the full width: a size of 2 reaches 1 unit from the
// centre to each side. The corner is handed on unscaled, so the fragment stage can measure its
// distance from the centre in radii.
const char* const kParticleVertex = R"(#version 330 core
layout(location = 0) in vec4 aPositionSize;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
  vec3 world = aPositionSize.xyz +
               (uCameraRight * corner.x + uCameraUp * corner.y) * (aPositionSize.w * 0.5);
  vCorner = corner;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Works on the squared radius, which saves a square root. The alpha falls smoothly to 0 at the
// rim: halfway out r2 is 0.25 and 0.5625 of the alpha is left. The quad's corners lie outside the
// circle and are discarded; without that, the squared falloff would rise again there.
const char* const kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r2 = dot(vCorner, vCorner);
  if (r2 >= 1.0) discard;
  float soft = (1.0 - r2) * (1.0 - r2);
  fragColor = vec4(vColor.rgb, vColor.a * soft);
}
)";

// The height is measured by projecting the centre and a point one bar height above it. Device
// units span 2 over the screen, hence the factor 0.5 towards pixels. For example, a bar of size
// (2, 0.25) that measures 0.01 with uMinHeight 0.02 grows by 2, if uMaxGrowth allows it; on a 1000
// pixel viewport it is 10 pixels high and, at 8 to 1, 80 wide. uMaxGrowth must be at least 1 for
// clamp() to be defined. A bar that is too small gets z = 2 with w = 1 at all four corners, so it
// is clipped away whole.
const char* const kBarVertex = R"(#version 330 core
layout(location = 0) in vec4 aPositionFill;
layout(location = 1) in vec2 aSize;
layout(location = 2) in vec4 aFillColor;
layout(location = 3) in vec4 aBackColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform float uMinHeight;      // smallest bar height on screen, in normalised device units
uniform float uMaxGrowth;      // most a far bar grows towards uMinHeight
uniform float uViewportHeight; // pixels
out vec2 vUv;
out vec2 vPixels;
flat out vec2 vSizePixels;
flat out float vFill;
flat out vec4 vFillColor;
flat out vec4 vBackColor;
void main() {
  vec2 uv = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  vec2 corner = uv * 2.0 - 1.0;
  // A far bar grows until it is uMinHeight tall on screen, so it stays readable, but by no more
  // than uMaxGrowth: a bar farther still would only cover the units around its own.
  vec4 centre = uViewProjection * vec4(aPositionFill.xyz, 1.0);
  vec4 top = uViewProjection * vec4(aPositionFill.xyz + uCameraUp * aSize.y, 1.0);
  float height = abs(top.y / top.w - centre.y / centre.w);
  float grow = height > 1e-6 ? clamp(uMinHeight / height, 1.0, uMaxGrowth) : 1.0;
  vec2 size = aSize * grow;
  vec3 world = aPositionFill.xyz + uCameraRight * (corner.x * size.x * 0.5) +
               uCameraUp * (corner.y * size.y * 0.5);
  vSizePixels = vec2(aSize.x / max(aSize.y, 1e-6), 1.0) * height * grow * 0.5 * uViewportHeight;
  vUv = uv;
  vPixels = uv * vSizePixels;
  vFill = aPositionFill.w;
  vFillColor = aFillColor;
  vBackColor = aBackColor;
  gl_Position = uViewProjection * vec4(world, 1.0);
  // Under two pixels a bar would be all frame, a dark speck: it is not drawn.
  if (vSizePixels.y < 2.0) gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
}
)";

// Distances to the frame are in pixels, so the frame keeps its width however large the bar is. On
// a bar 80 pixels wide with a fill of 0.25, the fill colour ends at pixel 20, counted from the
// left edge with the frame included. A fill of 0 shows only the back colour and a fill of 1 only
// the fill colour.
const char* const kBarFragment = R"(#version 330 core
in vec2 vUv;
in vec2 vPixels;
flat in vec2 vSizePixels;
flat in float vFill;
flat in vec4 vFillColor;
flat in vec4 vBackColor;
out vec4 fragColor;
void main() {
  // A one-pixel dark frame keeps the bar apart from the ground and the units behind it; a bar
  // too thin to hold both shows only its fill, or it would read as a dark streak.
  vec2 edge = min(vPixels, vSizePixels - vPixels);
  if (vSizePixels.y >= 4.0 && min(edge.x, edge.y) < 1.0) {
    fragColor = vec4(0.05, 0.05, 0.05, 0.9);
    return;
  }
  fragColor = vUv.x < vFill ? vFillColor : vBackColor;
}
)";

// Positions are pixels from the top-left, while clip space counts upwards, so y is flipped: on a
// 1280 × 720 screen (640, 180) becomes (0, 0.5). The inputs follow the members of the batcher's
// vertices, whose colour bytes must arrive scaled to 0 … 1. aParams is passed flat, so all corners
// of a quad have to carry the same values.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutlineColor;
layout(location = 4) in vec3 aParams;  // mode (0 image, 1 text, 2 bold, 3 ellipse, 4 triangle), px per unit, outline px
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutlineColor;
flat out vec3 vParams;
void main() {
  vUv = aUv;
  vColor = aColor;
  vOutlineColor = aOutlineColor;
  vParams = aParams;
  gl_Position = vec4(aPosition.x / uScreenSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreenSize.y * 2.0,
                     0.0, 1.0);
}
)";

// Modes are compared at the halves between the whole numbers. The triangle is widest along the top
// edge and points down, and shapes flip v because their coordinates start at the top while
// textures start at the bottom. For text, a sample of 0.45 at 10 pixels per unit lies 0.5 pixels
// outside the glyph: fill is 0, but a one-pixel outline covers it fully. Fill is laid over outline
// and the sum divided by alpha, as the output colour is not premultiplied; the discard before it
// prevents a division by zero.
const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec4 vOutlineColor;
flat in vec3 vParams;
uniform sampler2D uSprite;
uniform sampler2D uFont;
uniform sampler2D uBoldFont;
out vec4 fragColor;
void main() {
  vec4 sprite = texture(uSprite, vUv);
  float regular = texture(uFont, vUv).r;
  float bold = texture(uBoldFont, vUv).r;
  if (vParams.x < 0.5) {
    fragColor = sprite * vColor;
    return;
  }
  if (vParams.x > 2.5) {
    // A shape: vUv runs 0 … 1 from the top-left corner; the edge is smoothed over one pixel.
    vec2 p = vUv * 2.0 - 1.0;
    float inside = vParams.x < 3.5 ? 1.0 - length(p) : min((1.0 - p.y) * 0.5 - abs(p.x), p.y + 1.0);
    float coverage = clamp(inside / max(fwidth(inside), 1e-5) + 0.5, 0.0, 1.0);
    vec4 colour = texture(uSprite, vec2(vUv.x, 1.0 - vUv.y)) * vColor;
    if (coverage * colour.a <= 0.0) discard;
    fragColor = vec4(colour.rgb, colour.a * coverage);
    return;
  }
  // Distance to the glyph edge in screen pixels, positive inside.
  float distance = ((vParams.x < 1.5 ? regular : bold) - 0.5) * vParams.y;
  float fill = clamp(distance + 0.5, 0.0, 1.0) * vColor.a;
  float outline = vParams.z > 0.0 ? clamp(distance + vParams.z + 0.5, 0.0, 1.0) * vOutlineColor.a : 0.0;
  float alpha = fill + outline * (1.0 - fill);
  if (alpha <= 0.0) discard;
  vec3 rgb = (vColor.rgb * fill + vOutlineColor.rgb * outline * (1.0 - fill)) / alpha;
  fragColor = vec4(rgb, alpha);
}
)";

}  // namespace platform::shaders
