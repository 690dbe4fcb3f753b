// The presentation camera of the stage starts: a scene camera running the
// stage's "st_start_script.lua" over the live stage, and the stage's frame
// around it while no play runs.
#pragma once

struct CameraObject;
struct StageRecord;
struct TaskObject;

// Creates the camera (camera group, kind 3) with linked as its linked
// object, sets it up and starts the stage's start script in mode 1. Null,
// with a line, when the camera group is full. A script path that does not
// fit the camera's name field runs nothing: the camera counts as ended.
CameraObject* StageStartCameraOpen(const StageRecord* stage, TaskObject* linked);
// One frame of the stage without play: cameras, stage parts, enemies,
// props, effects and scene tasks. With a recorded script error the running
// slot goes to the error step and false is returned.
bool StageStartSceneUpdate();
// True once the script has set its end camera (a null camera: at once);
// the end camera is logged once.
bool StageStartCameraRun(CameraObject* camera);
// Closes the script, deletes the camera and makes the game camera current.
void StageStartCameraClose(CameraObject* camera);
