// Stand-ins (see collision_standins.h).
#include "render/collision_standins.h"

// The parameters are unnamed because nothing reads them; the mesh stays as passed.
void BuildCollisionTriangles(CollisionMesh*, const zvObject*) {}
void BuildWallSegments(CollisionMesh*, const zvObject*) {}
void BuildCollisionGrid() {}
void FreeCollisionGrid() {}
