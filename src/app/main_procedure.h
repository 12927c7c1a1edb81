// The main procedure: start-up checks, the frame loop, the exit.
#pragma once

#include <cstdint>
#include <string>

extern int16_t MouseX;
extern int16_t MouseY;
extern uint16_t Buttons;
extern double Angle[4];  // [0] scene turn, [1..3] link directions, degrees
extern std::string PageText;
extern int16_t DetectedDriver;
extern int16_t DetectedMode;

void MainProcedure();

void ResetMainState();
