// Stand-in until model instances bind real models: no work slots exist yet,
// so releasing one is only clearing the record.
#include "render/model_instance.h"

#include <cstring>

void ClearModelInstance(ModelInstance* instance) {
  if (instance == nullptr) return;
  memset(instance, 0, sizeof *instance);
}
