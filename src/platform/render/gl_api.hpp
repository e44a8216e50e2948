/*
 * One macro list names each required OpenGL function with its return type and parameters, and
 * expanding it here defines a null function pointer for each. loadGl() expands the same list again
 * to fill the pointers, so a declaration and its lookup cannot drift apart. The pointers are
 * shared by the whole process: until loadGl() has run with a current context, a call through one
 * jumps to null, and another run overwrites them. InvalidateFramebuffer stands outside the list,
 * so its absence does not make loadGl() fail, and a caller has to test it for null first.
 */
#pragma once
// The OpenGL entry points the renderer uses, loaded through SDL at run time so that the same
// code runs on desktop OpenGL 3.3 core and on OpenGL ES 3.0 (Android, WebGL 2), in the manner of
// Dear ImGui's small loader. Call loadGl() once a context is current.
#if defined(__ANDROID__) || defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#ifndef APIENTRY
// APIENTRY sits inside each pointer declarator below, which makes the calling convention part of
// the pointer's type. On 32-bit Windows that convention is stdcall, and a pointer declared without
// it would leave caller and driver disagreeing about who clears the stack. The ES headers spell
// the macro GL_APIENTRY, so this maps one to the other and the declarations need no second form.
// The guard keeps a definition that another header has already made.
#define APIENTRY GL_APIENTRY
#endif
#else
#include <SDL2/SDL_opengl.h>
#endif

namespace chomp::gl {

#define CHOMP_GL_FUNCTIONS(X)                                                              \
    X(const GLubyte*, GetString, (GLenum))                                                 \
    X(void, GetIntegerv, (GLenum, GLint*))                                                 \
    X(GLenum, GetError, ())                                                                \
    X(void, Enable, (GLenum))                                                              \
    X(void, Disable, (GLenum))                                                             \
    X(void, BlendFuncSeparate, (GLenum, GLenum, GLenum, GLenum))                           \
    X(void, DepthMask, (GLboolean))                                                        \
    X(void, DepthFunc, (GLenum))                                                           \
    X(void, CullFace, (GLenum))                                                            \
    X(void, FrontFace, (GLenum))                                                           \
    X(void, ColorMask, (GLboolean, GLboolean, GLboolean, GLboolean))                       \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                    \
    X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                     \
    X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                              \
    X(void, Clear, (GLbitfield))                                                           \
    X(void, Finish, ())                                                                    \
    X(void, PixelStorei, (GLenum, GLint))                                                  \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))           \
    X(void, GenBuffers, (GLsizei, GLuint*))                                                \
    X(void, DeleteBuffers, (GLsizei, const GLuint*))                                       \
    X(void, BindBuffer, (GLenum, GLuint))                                                  \
    X(void, BufferData, (GLenum, GLsizeiptr, const void*, GLenum))                         \
    X(void, BufferSubData, (GLenum, GLintptr, GLsizeiptr, const void*))                    \
    X(void, GenVertexArrays, (GLsizei, GLuint*))                                           \
    X(void, DeleteVertexArrays, (GLsizei, const GLuint*))                                  \
    X(void, BindVertexArray, (GLuint))                                                     \
    X(void, EnableVertexAttribArray, (GLuint))                                             \
    X(void, VertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)) \
    X(void, VertexAttribDivisor, (GLuint, GLuint))                                         \
    X(void, DrawArrays, (GLenum, GLint, GLsizei))                                          \
    X(void, DrawElementsInstanced, (GLenum, GLsizei, GLenum, const void*, GLsizei))        \
    X(GLuint, CreateShader, (GLenum))                                                      \
    X(void, ShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))           \
    X(void, CompileShader, (GLuint))                                                       \
    X(void, GetShaderiv, (GLuint, GLenum, GLint*))                                         \
    X(void, GetShaderInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                        \
    X(void, DeleteShader, (GLuint))                                                        \
    X(GLuint, CreateProgram, ())                                                           \
    X(void, AttachShader, (GLuint, GLuint))                                                \
    X(void, LinkProgram, (GLuint))                                                         \
    X(void, GetProgramiv, (GLuint, GLenum, GLint*))                                        \
    X(void, GetProgramInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                       \
    X(void, DeleteProgram, (GLuint))                                                       \
    X(void, UseProgram, (GLuint))                                                          \
    X(GLint, GetUniformLocation, (GLuint, const GLchar*))                                  \
    X(void, Uniform1i, (GLint, GLint))                                                     \
    X(void, Uniform2f, (GLint, GLfloat, GLfloat))                                          \
    X(void, Uniform3f, (GLint, GLfloat, GLfloat, GLfloat))                                 \
    X(void, Uniform4fv, (GLint, GLsizei, const GLfloat*))                                  \
    X(void, Uniform3fv, (GLint, GLsizei, const GLfloat*))                                  \
    X(void, UniformMatrix4fv, (GLint, GLsizei, GLboolean, const GLfloat*))                 \
    X(void, GenTextures, (GLsizei, GLuint*))                                               \
    X(void, DeleteTextures, (GLsizei, const GLuint*))                                      \
    X(void, BindTexture, (GLenum, GLuint))                                                 \
    X(void, ActiveTexture, (GLenum))                                                       \
    X(void, TexImage2D,                                                                    \
      (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))        \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                        \
    X(void, GenerateMipmap, (GLenum))                                                      \
    X(void, GenSamplers, (GLsizei, GLuint*))                                               \
    X(void, DeleteSamplers, (GLsizei, const GLuint*))                                      \
    X(void, BindSampler, (GLuint, GLuint))                                                 \
    X(void, SamplerParameteri, (GLuint, GLenum, GLint))                                    \
    X(void, GenFramebuffers, (GLsizei, GLuint*))                                           \
    X(void, DeleteFramebuffers, (GLsizei, const GLuint*))                                  \
    X(void, BindFramebuffer, (GLenum, GLuint))                                             \
    X(void, FramebufferTexture2D, (GLenum, GLenum, GLenum, GLuint, GLint))                 \
    X(void, FramebufferRenderbuffer, (GLenum, GLenum, GLenum, GLuint))                     \
    X(GLenum, CheckFramebufferStatus, (GLenum))                                            \
    X(void, GenRenderbuffers, (GLsizei, GLuint*))                                          \
    X(void, DeleteRenderbuffers, (GLsizei, const GLuint*))                                 \
    X(void, BindRenderbuffer, (GLenum, GLuint))                                            \
    X(void, RenderbufferStorageMultisample, (GLenum, GLsizei, GLenum, GLsizei, GLsizei))   \
    X(void, BlitFramebuffer,                                                               \
      (GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum))

// Turns an entry into a variable: X(void, Enable, (GLenum)) becomes inline void(APIENTRY*
// Enable)(GLenum) = nullptr. The inline keyword lets many source files include this header while
// the program keeps a single pointer, so what loadGl() stores from one file is seen by callers in
// the others. With static instead, each file would have its own copy, and those outside the
// loader's file would stay null.
#define CHOMP_GL_DECLARE(ret, name, params) inline ret(APIENTRY* name) params = nullptr;
// There is no semicolon here because the helper macro supplies one per entry. The expansion
// belongs inside the namespace, which keeps short names such as Clear and Enable apart from global
// ones. Only the helper is undefined afterwards; the list stays defined because loadGl() expands
// it in its own source file.
CHOMP_GL_FUNCTIONS(CHOMP_GL_DECLARE)
#undef CHOMP_GL_DECLARE

// Entry points that only some contexts have (OpenGL 4.3 and OpenGL ES 3.0): null where
// absent, and the renderer does without.
inline void(APIENTRY* InvalidateFramebuffer)(GLenum, GLsizei, const GLenum*) = nullptr;

// Loads every entry point of the current context; false (with the first missing name in
// `missing`) when one is absent.
bool loadGl(const char*& missing);

}  // namespace chomp::gl
