// Stand-in for the settings image's touch calibration: the factory block.
#include "cabinet/touch_panel.h"

namespace {
const int16_t kFactoryTouchCalibration[8] = {273, 204, 2048, 2048, 3891, 3822, 0, 0};
}

const int16_t* GetTouchCalibration() { return kFactoryTouchCalibration; }
