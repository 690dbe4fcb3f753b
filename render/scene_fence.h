// The GL calls that end the driver's current scene, made through one place.
//
// Mesa's llvmpipe hands each ended scene to its rasteriser threads with a
// fence. When it next needs an empty scene it frees the fences of the scenes
// it finds done, reading their counts without the fence's lock, and so does
// its wait (glFinish, glClientWaitSync) before it takes the lock. A rasteriser
// thread still inside the signal (between the count and the unlock) then
// writes into a freed block: heap corruption in the driver, seen as
// "free(): corrupted unsorted chunks" under load. No wait closes that window.
// What does: every rasteriser thread signals the scenes in order, so once a
// later scene's fence reads done, no thread is inside an earlier one. On
// llvmpipe each call here that ends a scene keeps a sync object on the
// scene's fence (the fence stays allocated while one refers to it) and lets
// go of the older ones only when a later fence reads done. Other GLs get the
// plain calls.
#pragma once
#include <GL/gl.h>

#include <cstdint>

// True on llvmpipe (read from the context on first use, logged once with
// "SceneFence:"). Needs a current GL context.
bool SceneFenceHolds();

// glFlush.
void SceneFenceFlush();
// glBindFramebuffer: the bind ends the scene drawn so far.
void SceneFenceBindFramebuffer(GLenum target, GLuint framebuffer);
// glCopyTexSubImage2D and glBlitFramebuffer: the driver ends the current
// scene and draws the copy as a scene of its own.
void SceneFenceCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                                 GLsizei width, GLsizei height);
void SceneFenceBlitFramebuffer(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1,
                               GLint dy1, GLbitfield mask, GLenum filter);
// A texture barrier (glTextureBarrier): the driver ends the scene there.
void SceneFenceTextureBarrier(void (*barrier)());

// How many scene fences are held now (the tests read it).
uint32_t SceneFenceHeldCount();
