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
// glReadPixels: the driver finishes the scenes that draw into the buffer read,
// so the scene drawn so far is ended here first.
void SceneFenceReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                          void* pixels);

// llvmpipe also ends a scene by itself, inside a draw, when the scene's data
// runs out (36 MB): a scene none of the calls above holds. Most of that data
// is state records: every draw whose GL state differs from the draw before
// stores one (about 30 KB with its texture slots), so some 1,200 sprites that
// each change the texture fill a scene. Every draw loop notes its draws here,
// and every kSceneFenceDrawsPerScene of them the scene is ended by a held
// flush: a scene then gets at most that many state records from the loops,
// 512 x 30 KB = 15 MB, with room to spare for the draws' own geometry (a
// 2D quad's is a few KB, and the stage's whole geometry in a frame a few MB).
constexpr uint32_t kSceneFenceDrawsPerScene = 512;
void SceneFenceNoteDraw();

// A draw that samples a texture which a scene still being rasterised draws
// into (a copy's or a blit's target, a framebuffer's attachment) makes the
// driver finish everything, ending the scene drawn so far by itself. The
// draws that may sample such a texture (the region quads, the projected
// shadow maps) call this first: after a copy, a blit or a framebuffer bind
// it ends the scene drawn so far by a held flush, so the driver's finish
// finds nothing left to end.
void SceneFenceBeforeSampling();

// How many scene fences are held now, and how many draws were noted since
// the last held end (the tests read them).
uint32_t SceneFenceHeldCount();
uint32_t SceneFenceDrawsSinceEnd();
