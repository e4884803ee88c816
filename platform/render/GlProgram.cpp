/*
 * Turns a vertex and a fragment source into one linked GL program and looks up its uniforms.
 * Building compiles both stages, links them and stores the program name only on success, so an id
 * of 0 marks a failed build. Uniform setters go through the location cache, which asks the driver
 * once per name. All of it needs a current GL context, the destructor included.
 */
#include "platform/render/GlProgram.h"

#include <spdlog/spdlog.h>

#include <vector>

namespace platform {
namespace {

GLuint compile(const std::string& name, GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The driver reports length 0 when it has no log; one zeroed byte still makes an empty C
    // string for the logger.
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    spdlog::error("shader {} ({}) does not compile: {}", name,
                  stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlProgram::~GlProgram() {
  if (program_ != 0) glDeleteProgram(program_);
}

bool GlProgram::build(const std::string& name, const char* vertexSource,
                      const char* fragmentSource) {
  // Both stages are compiled before either result is checked, so one run logs the errors of both.
  const GLuint vertex = compile(name, GL_VERTEX_SHADER, vertexSource);
  const GLuint fragment = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  if (vertex == 0 || fragment == 0) {
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vertex);
  glAttachShader(program_, fragment);
  glLinkProgram(program_);
  // Shaders still attached are only flagged here; GL frees them when the program goes.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    glGetProgramInfoLog(program_, length, nullptr, log.data());
    spdlog::error("shader {} does not link: {}", name, log.data());
    glDeleteProgram(program_);
    program_ = 0;
    return false;
  }
  return true;
}

GLint GlProgram::location(const char* name) {
  auto found = locations_.find(name);
  if (found != locations_.end()) return found->second;
  const GLint location = glGetUniformLocation(program_, name);
  // A result of -1 is cached too, so an absent uniform costs one driver query.
  locations_.emplace(name, location);
  return location;
}

}  // namespace platform
