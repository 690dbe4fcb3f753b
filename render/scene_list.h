// Scene lists: the static model and motion lists and the scene table.
#pragma once
#include <cstdint>

void LoadSceneList();
uint32_t CountScenes();
