/*
 * Draws a frame's DrawList with OpenGL. Init builds the programs, the built-in meshes and the
 * shared buffers once; until it has succeeded, Draw only clears the screen. Each Draw refreshes
 * the animation texture if the bundle changed, copies the instances of all batches into one
 * buffer, then walks the batches in that same order, pointing each mesh at its own range before
 * the call. Particles come last, over the finished scene. All of it needs the GL context to be
 * current on the calling thread.
 */
#include "engine/render/gl_scene_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/animation_manager.h"
#include "engine/render/camera.h"
#include "engine/render/figure_rig.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

namespace engine {
namespace {

// Every surface here is flat: the vertices of a face share one normal and one paint, so the
// light and the paint are worked out per vertex and handed on flat, and the fragment stage only
// adds the fog (and, on facades, the windows). Software GL pays per pixel, not per vertex.
const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aBone;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iAnim;
uniform mat4 uViewProj;
uniform highp sampler2D uAnim;
uniform int uAnimRows;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCamPos;
uniform vec4 uFacade;       // floor height, bay width, lowest window, pane cover
uniform float uRoofShade;
flat out vec4 vColor;       // lit colour and alpha
out vec3 vEye;              // from the camera, for the fog
#ifdef FACADE
flat out vec3 vLight;       // the face's light, for its panes
flat out vec2 vPane;        // pane cover (0: no windows), which wall
out vec2 vCell;             // bays along the wall, floors up it
out vec3 vBox;              // where on the unit box, for the outline of a see-through one
flat out vec3 vBoxSize;     // the box's size in world units
#endif
mat4 bonePose(int row, int bone) {
  vec4 r0 = texelFetch(uAnim, ivec2(bone * 3 + 0, row), 0);
  vec4 r1 = texelFetch(uAnim, ivec2(bone * 3 + 1, row), 0);
  vec4 r2 = texelFetch(uAnim, ivec2(bone * 3 + 2, row), 0);
  return transpose(mat4(r0, r1, r2, vec4(0.0, 0.0, 0.0, 1.0)));
}
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 p = vec4(aPos, 1.0);
  vec3 n = aNormal;
  int bone = int(aBone + 0.5);
  int rowA = int(iAnim.x + 0.5);
  int rowB = int(iAnim.y + 0.5);
  if (aBone > -0.5 && iAnim.x > -0.5 && rowA < uAnimRows && rowB < uAnimRows) {
    mat4 pose = bonePose(rowA, bone) * (1.0 - iAnim.z) + bonePose(rowB, bone) * iAnim.z;
    p = pose * p;
    n = mat3(pose) * n;
  }
  vec4 world = model * p;
  n = normalize(mat3(model) * n);
  int mode = int(aColor.a + 0.5);
  vec3 base = mode == PAINT_FIXED ? aColor.rgb : aColor.rgb * iColor.rgb;
  float alpha = mode == PAINT_FIXED ? 1.0 : iColor.a;
  if (mode == PAINT_FACADE && n.y > 0.5) base *= uRoofShade;
  float diffuse = max(dot(n, uToLight), 0.0);
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 light = ambient * 0.9 + uLightColor * diffuse * 0.6;
  vColor = vec4(base * light, alpha);
  if (mode == PAINT_SHADOW) vColor = vec4(0.0, 0.0, 0.0, 0.28 * iColor.a);
#ifdef FACADE
  // Windows: one per floor and bay along each wall, some lit.
  vLight = light;
  vec2 along = vec2(-n.z, n.x);
  bool windows = mode == PAINT_FACADE && abs(n.y) < 0.5 && uFacade.x > 0.0 && uFacade.y > 0.0;
  vPane = vec2(windows ? uFacade.w : 0.0, floor(n.x + 2.0 * n.z + 0.5));
  vCell = windows ? vec2(dot(world.xz, along) / uFacade.y, world.y / uFacade.x) : vec2(0.0);
  vBox = aPos;
  vBoxSize = vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz));
#endif
  vEye = world.xyz - uCamPos;
  gl_Position = uViewProj * world;
}
)";

// On facades the whole part of vCell names a window and its fraction is the place within that
// cell. With 3 m floors a point 7 m up has vCell.y 2.33: floor 2, a third of the way up, which is
// glass if the window spans 0.3 to 0.8. The hash takes the cell and the wall's number, so a window
// keeps its lit state from frame to frame. Fog is squared to come in gently: halfway through its
// depth it covers a quarter.
const char* kSceneFragment = R"(
precision highp float;
flat in vec4 vColor;
in vec3 vEye;
#ifdef FACADE
flat in vec3 vLight;
flat in vec2 vPane;
in vec2 vCell;
in vec3 vBox;
flat in vec3 vBoxSize;
uniform vec4 uWindow;       // left, right, bottom, top within the bay and the floor
uniform vec3 uPane;
uniform vec3 uLitPane;
uniform vec2 uFacadeShade;  // lit above this hash, lowest window in floors
#endif
uniform vec3 uFogColor;
uniform vec2 uFog;          // where it starts, 1 / its depth
out vec4 fragColor;
void main() {
  vec3 color = vColor.rgb;
#ifdef FACADE
  vec2 f = fract(vCell);
  float glass = step(uWindow.x, f.x) * step(f.x, uWindow.y) * step(uWindow.z, f.y) * step(f.y, uWindow.w) *
                step(uFacadeShade.y, vCell.y);
  float lit = fract(sin(dot(vec3(floor(vCell), vPane.y), vec3(12.9898, 78.233, 37.719))) * 43758.5453);
  vec3 pane = mix(uPane, uLitPane, step(uFacadeShade.x, lit)) * vLight;
  color = mix(color, pane, glass * vPane.x);
  float alpha = vColor.a;
  if (alpha < 0.999) {
    // A see-through building keeps its edges: a line of about two pixels, darker than its walls,
    // where this face meets another. On a face one axis sits at the box's side; the distance to
    // the nearest edge is the next smallest, in pixels.
    vec3 side = (0.5 - abs(vBox)) * vBoxSize;
    vec3 px = side / max(fwidth(side), vec3(1e-5));
    float edge = px.x + px.y + px.z - min(px.x, min(px.y, px.z)) - max(px.x, max(px.y, px.z));
    float line = 1.0 - smoothstep(1.0, 2.0, edge);
    color = mix(color, color * 0.35, line);
    alpha = mix(alpha, 0.85, line);
  }
#else
  float alpha = vColor.a;
#endif
  float fog = clamp((length(vEye) - uFog.x) * uFog.y, 0.0, 1.0);
  fragColor = vec4(mix(color, uFogColor, fog * fog), alpha);
}
)";

// Spreads the corners along the camera's right and up axes, so the square always faces the view.
// Corners run from -0.5 to 0.5, which makes the size the full edge length.
const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec4 vColor;
out vec2 vCorner;
void main() {
  vec3 world = iPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPosSize.w;
  vColor = iColor;
  vCorner = aCorner;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// The alpha falls from the centre to 0 at the middle of each edge, so the square shows as a soft
// disc and its corners stay invisible.
const char* kParticleFragment = R"(
precision highp float;
in vec4 vColor;
in vec2 vCorner;
out vec4 fragColor;
void main() {
  float r = length(vCorner) * 2.0;
  float a = clamp(1.0 - r, 0.0, 1.0);
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Returns 0 on failure, after logging the driver's message; GL never gives 0 to a real shader, so
// callers can test for it.
unsigned Compile(GLenum type, const std::string& src) {
  const GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(std::string("shader compile failed: ") + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Both stages are compiled before either result is tested, so one run logs the errors of both. The
// header goes in front of each source because #version has to come before everything else in a
// shader.
unsigned Link(const std::string& header, const char* vs, const char* fs) {
  const unsigned v = Compile(GL_VERTEX_SHADER, header + vs);
  const unsigned f = Compile(GL_FRAGMENT_SHADER, header + fs);
  if (!v || !f) {
    // The one that compiled is not needed without its partner.
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // A shader deleted while attached is only marked: it goes away with the program, so nobody has
  // to keep its name.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error(std::string("shader link failed: ") + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

/// The paint modes as the shaders name them, from the one enum the meshes are painted with.
std::string PaintDefines() {
  // The shaders compare these as ints with the rounded alpha of the vertex colour, so renumbering
  // the enum needs no change in the shader text.
  auto define = [](const char* name, VertexPaint p) {
    return std::string("#define ") + name + " " + std::to_string(static_cast<int>(p)) + "\n";
  };
  return define("PAINT_TINTED", VertexPaint::Tinted) + define("PAINT_FIXED", VertexPaint::Fixed) +
         define("PAINT_FACADE", VertexPaint::Facade) + define("PAINT_SHADOW", VertexPaint::Shadow);
}

// glUniform writes to the program in use, so `prog` must already be current. A uniform the program
// does not have gives location -1, which GL ignores; that lets Draw send one set of values to
// programs that use different parts of it.
void SetVec3(unsigned prog, const char* name, Vector3 v) {
  glUniform3f(glGetUniformLocation(prog, name), v.x, v.y, v.z);
}
// Only the colour is scaled by `k` and sent; alpha is dropped.
void SetColor(unsigned prog, const char* name, Color c, float k = 1.0f) {
  glUniform3f(glGetUniformLocation(prog, name), c.r * k, c.g * k, c.b * k);
}

// A vertex carries its paint number in the alpha of its colour, rounded here as in the vertex
// shader. One matching vertex is enough to decide for the whole mesh.
bool HasPaint(const MeshData& mesh, VertexPaint paint) {
  for (const MeshVertex& v : mesh.vertices)
    if (static_cast<int>(v.color[3] + 0.5f) == static_cast<int>(paint)) return true;
  return false;
}

}  // namespace

GlSceneRenderer::~GlSceneRenderer() {
  if (!ready_) return;
  for (GpuMesh& m : builtin_) Release(m);
  for (auto& [k, m] : grounds_) Release(m);
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteBuffers(1, &particleVbo_);
  glDeleteBuffers(1, &particleQuadVbo_);
  glDeleteVertexArrays(1, &particleVao_);
  if (animTexture_) glDeleteTextures(1, &animTexture_);
  glDeleteProgram(sceneProgram_);
  glDeleteProgram(facadeProgram_);
  glDeleteProgram(particleProgram_);
}

// Clearing the struct drops the old names, which GL may hand out again for other objects.
void GlSceneRenderer::Release(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
  m = {};
}

bool GlSceneRenderer::Init(bool gles) {
  const std::string header = (gles ? "#version 300 es\n" : "#version 330 core\n") + PaintDefines();
  sceneProgram_ = Link(header, kSceneVertex, kSceneFragment);
  // Only the meshes painted as facades pay for the window pattern.
  facadeProgram_ = Link(header + "#define FACADE 1\n", kSceneVertex, kSceneFragment);
  particleProgram_ = Link(header, kParticleVertex, kParticleFragment);
  // Leaves before ready_ is set, so a later Draw clears the screen and draws nothing.
  if (!sceneProgram_ || !facadeProgram_ || !particleProgram_) return false;
  glGenBuffers(1, &instanceVbo_);
  // The ground has no single mesh: it depends on each renderer's size and style, so Draw builds it
  // when a variant first turns up.
  for (int k = 0; k < kMeshKindCount; ++k)
    if (static_cast<MeshKind>(k) != MeshKind::Ground) builtin_[k] = Upload(BuildMesh(static_cast<MeshKind>(k)));

  glGenVertexArrays(1, &particleVao_);
  glBindVertexArray(particleVao_);
  // Two triangles as six plain corners, two floats each, so no index buffer is needed.
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glGenBuffers(1, &particleQuadVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, particleQuadVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  glGenBuffers(1, &particleVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  // One quad is eight floats, 32 bytes: position and size at 0, colour at 16. The divisor of 1
  // advances them once per quad instead of once per corner. The pointers take the buffer bound at
  // this moment, so particleVbo_ must be bound first; refilling that buffer later keeps them
  // valid.
  for (int i = 1; i <= 2; ++i) {
    glEnableVertexAttribArray(static_cast<GLuint>(i));
    glVertexAttribPointer(static_cast<GLuint>(i), 4, GL_FLOAT, GL_FALSE, 32,
                          reinterpret_cast<void*>(static_cast<std::uintptr_t>((i - 1) * 16)));
    glVertexAttribDivisor(static_cast<GLuint>(i), 1);
  }
  glBindVertexArray(0);

  glGenTextures(1, &animTexture_);
  glBindTexture(GL_TEXTURE_2D, animTexture_);
  // The three rows of an identity pose for a single bone, so the texture has valid contents before
  // any bundle is uploaded.
  const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 3, 1, 0, GL_RGBA, GL_FLOAT, identity);
  // There are no mipmaps, and the default minifying filter would make the texture incomplete
  // without them. Nearest also suits the shader, which fetches exact texels and blends the poses
  // itself.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  ready_ = true;
  return true;
}

// The vertex array records the attribute pointers and the index buffer, so both are set while it
// is bound, and it is unbound at the end so that later bindings cannot alter it.
GlSceneRenderer::GpuMesh GlSceneRenderer::Upload(const MeshData& mesh) {
  GpuMesh g;
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, bone)));
  glGenBuffers(1, &g.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * 4), mesh.indices.data(),
               GL_STATIC_DRAW);
  g.indexCount = static_cast<int>(mesh.indices.size());
  // These two flags steer Draw: a facade mesh gets the window program, and a mesh with shadow
  // paint is blended even in the opaque pass.
  g.facade = HasPaint(mesh, VertexPaint::Facade);
  g.seeThrough = HasPaint(mesh, VertexPaint::Shadow);
  // The slots for the instance data are only switched on here. Their pointers change with every
  // range, so BindInstances must set them before the mesh is drawn.
  for (GLuint i = 4; i <= 9; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribDivisor(i, 1);
  }
  glBindVertexArray(0);
  return g;
}

// Points the mesh's instance attributes at the range starting with instance `first`. Moving the
// pointers does the work of a base instance, which neither GL 3.3 nor GLES 3.0 offers in its core
// draw calls. An instance is 24 floats, 96 bytes, so `first` 10 starts at byte 960 and its third
// matrix column at 992.
void GlSceneRenderer::BindInstances(const GpuMesh& mesh, std::size_t first) {
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
  const std::size_t base = first * sizeof(InstanceData);
  // A mat4 attribute takes four slots, one per column of 16 bytes.
  for (GLuint i = 0; i < 4; ++i)
    glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + i * 16));
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
  glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(InstanceData, anim)));
}

// Uploads the bundle only when its version differs from the last one seen. Each bone takes three
// texels, one per matrix row, and each frame one texture row, so six bones make a texture 18
// texels wide, the layout bonePose reads.
void GlSceneRenderer::UploadAnimation() {
  const AnimationManager& mgr = AnimationManager::Instance();
  if (mgr.version() == animVersion_) return;
  // Noted before the bundle is looked at, so an unloaded one is not examined again each frame.
  animVersion_ = mgr.version();
  const AnimationBundle& b = mgr.bundle();
  glBindTexture(GL_TEXTURE_2D, animTexture_);
  if (mgr.isLoaded() && b.rows() > 0) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, b.boneCount * 3, b.rows(), 0, GL_RGBA, GL_FLOAT, b.matrices.data());
    animRows_ = b.rows();
  } else {
    // The texture keeps its old contents, but with 0 rows the shader's row test fails for every
    // pose and figures stay in their rest pose.
    animRows_ = 0;
  }
}

// Returns the number of draw calls made, with all particles counted as one.
int GlSceneRenderer::Draw(const DrawList& list, const Camera* camera, const Light* light, const FacadeStyle& facade,
                          int width, int height) {
  glViewport(0, 0, width, height);
  const Color bg = camera ? camera->backgroundColor : Color{0.1f, 0.1f, 0.12f, 1};
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Tested after the clear, so a frame without a camera still shows a plain background rather than
  // the previous picture.
  if (!ready_ || !camera) return 0;
  UploadAnimation();

  // Every instance of the frame in one buffer; each batch draws from its own range.
  upload_.clear();
  for (const DrawBatch* b : list.batches()) upload_.insert(upload_.end(), b->instances.begin(), b->instances.end());
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // New storage each frame lets the driver keep the old contents for draws still in flight instead
  // of waiting for them.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload_.size() * sizeof(InstanceData)), upload_.data(),
               GL_STREAM_DRAW);

  const Matrix4x4 viewProj = camera->drawWorldToClipMatrix();
  // The shader wants the way from the surface to the light, hence the minus sign. Without a light
  // a fixed slanting one stands in.
  const Vector3 toLight = (light ? -light->direction() : Vector3{-0.35f, 0.85f, -0.40f}.normalized()).normalized();
  const float k = light ? light->intensity : 1.0f;
  // With a far plane of 1000 the fog starts at 350 and is full at 1000. At 675 the shader's linear
  // value is 0.5, which it squares to 0.25.
  const float fogStart = camera->farClipPlane * 0.35f;
  // Uniform values belong to a program, so both need the full set. The facade program must come
  // last: it is still in use after the loop, where its own uniforms are set.
  for (unsigned prog : {sceneProgram_, facadeProgram_}) {
    glUseProgram(prog);
    glUniformMatrix4fv(glGetUniformLocation(prog, "uViewProj"), 1, GL_FALSE, viewProj.m);
    glUniform1i(glGetUniformLocation(prog, "uAnim"), 0);
    glUniform1i(glGetUniformLocation(prog, "uAnimRows"), animRows_);
    SetVec3(prog, "uToLight", toLight);
    SetColor(prog, "uLightColor", light ? light->color : Color{1.0f, 0.97f, 0.9f}, k);
    SetColor(prog, "uSky", light ? light->ambientSky : Color{0.55f, 0.62f, 0.75f});
    SetColor(prog, "uGround", light ? light->ambientGround : Color{0.35f, 0.33f, 0.30f});
    SetColor(prog, "uFogColor", bg);
    // The position without drawOffset, so a shake does not make the fog flicker.
    SetVec3(prog, "uCamPos", camera->transform().position());
    // The lower limit of 1 keeps the division finite when the far plane is very close.
    glUniform2f(glGetUniformLocation(prog, "uFog"), fogStart, 1.0f / std::max(camera->farClipPlane - fogStart, 1.0f));
    glUniform4f(glGetUniformLocation(prog, "uFacade"), facade.floorHeight, facade.bayWidth, facade.lowestWindow,
                facade.paneCover);
    glUniform1f(glGetUniformLocation(prog, "uRoofShade"), facade.roofShade);
  }
  // The facade program's own: the window within its bay and floor, the panes.
  glUniform4f(glGetUniformLocation(facadeProgram_, "uWindow"), facade.windowLeft, facade.windowRight,
              facade.windowBottom, facade.windowTop);
  SetColor(facadeProgram_, "uPane", facade.pane);
  SetColor(facadeProgram_, "uLitPane", facade.litPane);
  // A window is lit when its hash reaches the first value: a share of 0.2 gives 0.8, so about one
  // in five. The second turns metres into floors, as vCell counts them: 4.5 m with 3 m floors is
  // 1.5. A floor height of 0 skips the division, and the vertex shader then makes no windows.
  glUniform2f(glGetUniformLocation(facadeProgram_, "uFacadeShade"), 1.0f - facade.litShare,
              facade.floorHeight > 0 ? facade.lowestWindow / facade.floorHeight : 0.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, animTexture_);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  // Meshes are wound counter-clockwise by right-handed habit; the world here is left-handed
  // (x right, y up, z forward), so seen from outside their faces turn clockwise.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  int calls = 0;
  // No real program has the number 0, so the first batch always selects its own.
  unsigned program = 0;
  std::size_t first = 0;
  for (const DrawBatch* b : list.batches()) {
    const std::size_t n = b->instances.size();
    const GpuMesh* mesh = &builtin_[static_cast<int>(b->mesh)];
    if (b->mesh == MeshKind::Ground) {
      // A ground mesh is built once per variant and reused in later frames, so `source` is read
      // only the first time. It must then be a MeshRenderer, as the cast does not check. Upload
      // leaves other buffers bound, which is harmless because BindInstances binds its own.
      auto it = grounds_.find(b->variant);
      if (it == grounds_.end()) {
        const auto& g = static_cast<const MeshRenderer&>(*b->source);
        it = grounds_.emplace(b->variant, Upload(BuildGroundMesh(g.size, g.ground))).first;
      }
      mesh = &it->second;
    }
    const unsigned wanted = mesh->facade ? facadeProgram_ : sceneProgram_;
    if (wanted != program) glUseProgram(program = wanted);
    // Transparent surfaces are tested against the depth buffer but do not write to it, so they
    // cannot cut away what is drawn after them.
    glDepthMask(b->pass == RenderPass::Opaque ? GL_TRUE : GL_FALSE);
    // Opaque surfaces need no blending: it would read back every pixel they cover.
    if (b->pass == RenderPass::Transparent || mesh->seeThrough) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    // The ground comes with its highest layer first: where layers lie at one depth, the first
    // drawn (the higher) must stay, so the hidden ones below cost no shading.
    glDepthFunc(b->mesh == MeshKind::Ground ? GL_LESS : GL_LEQUAL);
    // A batch of 100 figures costs one call here, or 100 in the other branch; both read the same
    // range of the buffer.
    if (b->instanced) {
      BindInstances(*mesh, first);
      glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(n));
      ++calls;
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        BindInstances(*mesh, first + i);
        glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr, 1);
        ++calls;
      }
    }
    // Advances past the whole batch in either case, keeping the offset in step with the order in
    // which the instances were copied.
    first += n;
  }
  // The last batch may have left depth writes off. glClear obeys that mask, so the next frame's
  // depth clear relies on it being on again.
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_BLEND);

  if (!list.particles().empty()) {
    glUseProgram(particleProgram_);
    glUniformMatrix4fv(glGetUniformLocation(particleProgram_, "uViewProj"), 1, GL_FALSE, viewProj.m);
    SetVec3(particleProgram_, "uRight", camera->transform().right());
    SetVec3(particleProgram_, "uUp", camera->transform().up());
    // A reference to the member, so its memory is reused from frame to frame. The eight floats per
    // quad must keep the order and the 32-byte stride set up in Init.
    std::vector<float>& packed = particleUpload_;
    packed.clear();
    for (const ParticleQuad& q : list.particles())
      packed.insert(packed.end(),
                    {q.position.x, q.position.y, q.position.z, q.size, q.color.r, q.color.g, q.color.b, q.color.a});
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * 4), packed.data(), GL_STREAM_DRAW);
    // Particles are hidden by the scene but not by each other. Their corners run counter-clockwise
    // on screen, which counts as a back face under GL_CW, so culling has to be off.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(list.particles().size()));
    glDepthMask(GL_TRUE);
    ++calls;
  }
  // Puts winding, culling and depth test back to GL's defaults for whatever draws next; blending
  // stays on.
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  return calls;
}

}  // namespace engine
