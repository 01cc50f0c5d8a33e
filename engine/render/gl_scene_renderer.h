// Draws a packed DrawList with OpenGL ES 3 (or GL 3.3 core): one instanced call per batch,
// figures posed from the baked animation texture, a directional light, distance fog and
// particle billboards. Internal to the render module: needs a current GL context.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/facade_style.h"

namespace engine {

class Camera;
class Light;

class GlSceneRenderer {
 public:
  ~GlSceneRenderer();
  /// Compiles shaders and uploads the built-in meshes; false (with a log line) on failure.
  bool Init(bool gles);
  /// Clears the screen and draws the list as the camera sees it, facades in `facade`'s style.
  /// Returns the draw calls made.
  int Draw(const DrawList& list, const Camera* camera, const Light* light, const FacadeStyle& facade, int width,
           int height);

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    bool facade = false;      // has walls painted as facades: drawn with the window pattern
    bool seeThrough = false;  // has see-through parts (shadows): drawn blended even when opaque
  };
  GpuMesh Upload(const MeshData& mesh);
  void BindInstances(const GpuMesh& mesh, std::size_t firstInstance);
  void UploadAnimation();
  void Release(GpuMesh& m);

  bool ready_ = false;
  unsigned sceneProgram_ = 0, facadeProgram_ = 0, particleProgram_ = 0;
  GpuMesh builtin_[kMeshKindCount];
  std::unordered_map<std::uint64_t, GpuMesh> grounds_;
  unsigned instanceVbo_ = 0, particleVao_ = 0, particleQuadVbo_ = 0, particleVbo_ = 0;
  unsigned animTexture_ = 0;
  int animVersion_ = -1;
  int animRows_ = 0;
  std::vector<InstanceData> upload_;
  std::vector<float> particleUpload_;
};

}  // namespace engine
