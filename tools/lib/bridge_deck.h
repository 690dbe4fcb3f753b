// Where the rope bridge of the bridge bonus stage lies, in stage
// coordinates: its prop models and the stage's collision ground share it.
#pragma once

constexpr float kBridgeDeckY = 4.0f;           // the deck's height
constexpr float kBridgeDeckZ = 20.0f;          // the line it spans along, at constant z
constexpr float kBridgeDeckHalfLength = 10.0f;  // x from -10 to 10
constexpr float kBridgeDeckHalfWidth = 2.5f;    // z from 17.5 to 22.5
