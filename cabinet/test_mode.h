// The operator test menu inside the frame body.
#pragma once

void TestModeEnter();
// One frame of the test menu (both monitor halves).
void TestModeFrame();
// Leaves the menu and sets the quit byte: the program ends at the next frame.
void TestModeExit();
