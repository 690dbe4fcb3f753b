// DDS files: the uploader, every level of the input into a bound texture
// of the recording texture calls (fuzz_texture_gl.h).
#include <cstdint>

#include "render/dds_texture.h"
#include "tests/fuzz/src/fuzz_texture_gl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  int r = LoadDdsTexture(data, size);
  if (r != 1 && r != -1) FuzzFail("LoadDdsTexture gave %d", r);
  glDeleteTextures(1, &name);
  return 0;
}
