// The operator test menu inside the frame body (screens: test_menu.h).
#pragma once

// Clears the menu state, puts the I/O thread in test mode, sets the in-game
// test-menu byte and opens the main menu with its cursor on EXIT.
void TestModeEnter();
void TestModeEnterFromGame();
// One frame of the test menu (both monitor halves).
void TestModeFrame();
// Leaves the menu and sets the quit byte: the program ends at the next frame.
void TestModeExit();
