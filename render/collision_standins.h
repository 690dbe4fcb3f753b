// Stand-ins for the collision mesh builders and the collision grid until
// the stage collision code lands: the scene loader calls them in their
// places, and a mesh keeps no elements.
#pragma once
#include "render/model_manager.h"

void BuildCollisionTriangles(CollisionMesh* mesh, const zvObject* object);
void BuildWallSegments(CollisionMesh* mesh, const zvObject* object);
void BuildCollisionGrid();
void FreeCollisionGrid();
