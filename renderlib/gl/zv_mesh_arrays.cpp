// Vertex arrays from a list's attribute descriptors and the primitive lists
// drawn from element buffers (strip starts are offsets into the buffer).
#include <cstdint>

#include "renderlib/gl/zv_debug_color.h"
#include "renderlib/gl/zv_draw_context.h"
#include "renderlib/gl/zv_mesh.h"
#include "renderlib/gl/zv_mesh_util.h"
#include "renderlib/scene/zv_gl.h"

namespace {

// Points the GL vertex arrays at one vertex list and draws primitive lists from them. Both public
// setters run SetArrays and differ only in whether bone weights and matrix indices can go to the
// shader. zvDrawPrimList takes no vertex data of its own, so a setter must have run for the
// matching vertex list first. The two steps share state only through the GL: the bound buffer, the
// enabled arrays and their pointers. One debug mode replaces the single multi-draw with immediate
// mode over the same arrays.
void ClientArray(GLenum array, bool on) {
  if (on)
    zvGL.enableClientState(array);
  else
    zvGL.disableClientState(array);
}

void Attrib(GLuint index, bool on) {
  if (on)
    zvGL.enableVertexAttribArray(index);
  else
    zvGL.disableVertexAttribArray(index);
}

void SetArrays(const zvVertexListEntry* entry, uint32_t mode, bool gpuBlend) {
  const zvVertexList* list = entry->list;
  uint32_t kinds = list->flags;
  bool debugColors = (mode & kZvModeDebugColorMask) != 0;
  // Each pointer call below records the buffer bound at that moment, so the list's buffer has to
  // be bound before the first of them.
  zvGL.bindBuffer(GL_ARRAY_BUFFER, list->buffer);
  ClientArray(GL_VERTEX_ARRAY, kinds & kZvAttrPosition);
  ClientArray(GL_NORMAL_ARRAY, kinds & kZvAttrNormal);
  // An enabled colour array would overwrite the debug colour at each vertex, so both colour arrays
  // go off in the debug colour modes.
  ClientArray(GL_COLOR_ARRAY, !debugColors && (kinds & kZvAttrColor));
  ClientArray(GL_SECONDARY_COLOR_ARRAY, !debugColors && (kinds & kZvAttrSecondaryColor));
  Attrib(kZvAttribTangent, kinds & kZvAttrTangent);
  Attrib(kZvAttribBinormal, kinds & kZvAttrBinormal);
  for (uint32_t u = 0; u < 4; u++) {
    zvGL.clientActiveTexture(GL_TEXTURE0 + u);
    ClientArray(GL_TEXTURE_COORD_ARRAY, kinds & (kZvAttrTexCoord0 << u));
  }
  // Current values stand in for the frame arrays here; GL uses them only where the matching array
  // is off.
  if (kinds & kZvListConstFrame) {
    zvGL.normal3f(0, 0, 1);
    zvGL.vertexAttrib3f(kZvAttribTangent, (kinds & kZvListFlipTangent) ? -1.0f : 1.0f, 0, 0);
    zvGL.vertexAttrib3f(kZvAttribBinormal, 0, 1, 0);
  }
  Attrib(kZvAttribWeights, gpuBlend && (kinds & kZvAttrWeights));
  Attrib(kZvAttribMatrixIndices, gpuBlend && (kinds & kZvAttrMatrixIndices));

  // Every pointer back to offset 0, so none is left pointing into another
  // list's buffer.
  zvGL.vertexPointer(3, GL_FLOAT, 0, nullptr);
  zvGL.vertexAttribPointer(kZvAttribWeights, 1, GL_UNSIGNED_BYTE, GL_TRUE, 0, nullptr);
  zvGL.vertexAttribPointer(kZvAttribMatrixIndices, 1, GL_UNSIGNED_BYTE, GL_FALSE, 0, nullptr);
  zvGL.normalPointer(GL_FLOAT, 0, nullptr);
  zvGL.vertexAttribPointer(kZvAttribTangent, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  zvGL.vertexAttribPointer(kZvAttribBinormal, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  zvGL.colorPointer(3, GL_FLOAT, 0, nullptr);
  zvGL.secondaryColorPointer(3, GL_FLOAT, 0, nullptr);
  for (uint32_t u = 0; u < 4; u++) {
    zvGL.clientActiveTexture(GL_TEXTURE0 + u);
    zvGL.texCoordPointer(2, GL_FLOAT, 0, nullptr);
  }

  // The enables above come from list->flags and the pointers from the descriptors, so the two must
  // agree: an enabled array without a descriptor would read from offset 0 in the default format.
  for (int32_t i = 0; i < list->attribCount; i++) {
    const zvVertexAttrib& a = list->attribs[i];
    switch (a.kind) {
      case kZvAttrPosition: zvGL.vertexPointer(a.components, a.type, a.stride, a.data); break;
      case kZvAttrWeights:
        if (gpuBlend) zvGL.vertexAttribPointer(kZvAttribWeights, a.components, a.type, GL_TRUE, a.stride, a.data);
        break;
      // Indices are not normalised, so an unsigned byte 5 reaches the shader as 5.0; weights are,
      // so 255 arrives as 1.0.
      case kZvAttrMatrixIndices:
        if (gpuBlend)
          zvGL.vertexAttribPointer(kZvAttribMatrixIndices, a.components, a.type, GL_FALSE, a.stride, a.data);
        break;
      case kZvAttrNormal: zvGL.normalPointer(a.type, a.stride, a.data); break;
      case kZvAttrColor:
        if (!debugColors) zvGL.colorPointer(a.components, a.type, a.stride, a.data);
        break;
      case kZvAttrSecondaryColor:
        if (!debugColors) zvGL.secondaryColorPointer(a.components, a.type, a.stride, a.data);
        break;
      case kZvAttrTangent:
        zvGL.vertexAttribPointer(kZvAttribTangent, a.components, a.type, GL_TRUE, a.stride, a.data);
        break;
      case kZvAttrBinormal:
        zvGL.vertexAttribPointer(kZvAttribBinormal, a.components, a.type, GL_TRUE, a.stride, a.data);
        break;
      default:
        for (uint32_t u = 0; u < 4; u++)
          if (a.kind == (kZvAttrTexCoord0 << u)) {
            zvGL.clientActiveTexture(GL_TEXTURE0 + u);
            zvGL.texCoordPointer(a.components, a.type, a.stride, a.data);
          }
        break;
    }
  }
  // The selected unit outlives this call. Back at unit 0, a later texCoordPointer that selects no
  // unit does not land on the last one used here.
  zvGL.clientActiveTexture(GL_TEXTURE0);
}

}  // namespace

void zvSetVertexArrays(const zvVertexListEntry* entry, uint32_t mode, uint32_t options) {
  SetArrays(entry, mode, (options & kZvOptGpuBlend) != 0);
}

void zvSetVertexArraysNoSkin(const zvVertexListEntry* entry, uint32_t mode) { SetArrays(entry, mode, false); }

void zvDrawPrimList(const zvPrimListEntry* entry, uint32_t mode, uint32_t) {
  const zvPrimList* list = entry->list;
  zvGL.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, list->buffer);
  if ((mode & kZvModeDebugColorMask) != kZvModeDebugStrips) {
    zvGL.multiDrawElements(list->mode, list->counts, list->indexType, list->starts, list->stripCount);
    return;
  }
  // Two alternating random colours per strip, the same every frame.
  zvIndexSource indices(entry);
  // If the element buffer cannot be mapped, the strips are left undrawn.
  if (!indices.ok()) return;
  for (int32_t s = 0; s < list->stripCount; s++) {
    zvSetDebugColorByIndex3(s, zvDrawCtx.mesh, zvDrawCtx.meshSet);
    float colors[2][3];
    zvRandomDebugColor(colors[0]);
    zvRandomDebugColor(colors[1]);
    zvGL.begin(list->mode);
    for (int32_t k = 0; k < list->counts[s]; k++) {
      // arrayElement sends the vertex when the vertex array is on, so the colour has to be set
      // first. Vertices 0, 2, 4 take the first colour and 1, 3, 5 the second.
      zvGL.color3fv(colors[k & 1]);
      zvGL.arrayElement(static_cast<GLint>(indices.Get(s, k)));
    }
    zvGL.end();
  }
}
