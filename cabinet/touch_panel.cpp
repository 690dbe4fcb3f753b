// Stand-in: no panel is read, the touch input stays clear.
#include "cabinet/touch_panel.h"

namespace {
TouchInput g_touch;
}

void TouchPanelStart() { g_touch = TouchInput{}; }
void TouchPanelUpdate() {}
const TouchInput* GetTouchInput() { return &g_touch; }
