/*
 * Defines the one global instance of each shared draw record.
 */
#include "renderlib/gl/zv_draw_context.h"

zvDrawContext zvDrawCtx;
zvShaderLightValues zvShaderLights;
zvProjectionState zvProjection;
