#pragma once
// A linked GL shader program with cached uniform locations. Internal to the renderer.

#include <string>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

namespace platform {

/// Vertex + fragment program; compile and link errors are logged with the program's name.
class GlProgram {
 public:
  GlProgram() = default;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  ~GlProgram();

  /// Compiles and links; false (with the log written out) when the driver rejects it.
  bool build(const std::string& name, const char* vertexSource, const char* fragmentSource);
  /// Makes this the program in use.
  void use() const { glUseProgram(program_); }
  /// The GL name, 0 when not built.
  GLuint id() const { return program_; }

  /// Location of a uniform, -1 when the program has none of that name (setting it is a no-op).
  GLint location(const char* name);
  /// Sets a uniform of this program, which must be in use.
  void set(const char* name, int value) { glUniform1i(location(name), value); }
  void set(const char* name, float value) { glUniform1f(location(name), value); }
  void set(const char* name, const glm::vec2& v) { glUniform2fv(location(name), 1, &v[0]); }
  void set(const char* name, const glm::vec3& v) { glUniform3fv(location(name), 1, &v[0]); }
  void set(const char* name, const glm::vec4& v) { glUniform4fv(location(name), 1, &v[0]); }
  void set(const char* name, const glm::mat4& m) {
    glUniformMatrix4fv(location(name), 1, GL_FALSE, &m[0][0]);
  }

 private:
  GLuint program_ = 0;
  std::unordered_map<std::string, GLint> locations_;
};

}  // namespace platform
