// The stage start's camera: the stage's "st_start_script.lua" run by a
// scene camera over the stage to the start position, then the game camera.
#pragma once

// Once a frame while the stage start runs. The first call starts the script
// over the stage the game start set up; a recorded script error sends the slot to
// the error step. 1 once the script has set its end camera (or when the
// stage has no record), 0 while it runs.
int StageStartCameraRun();
// Closes the script camera and makes the game camera current.
void StageStartCameraClose();
