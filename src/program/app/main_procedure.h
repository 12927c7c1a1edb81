// The main procedure: start-up checks, the frame loop, the exit.
#pragma once

#include <cstdint>
#include <string>

#include "program/angle/angle.h"

extern int16_t MouseX;
extern int16_t MouseY;
extern uint16_t Buttons;
extern std::string PageText;
extern int16_t DetectedDriver;
extern int16_t DetectedMode;

void MainProcedure();

void ResetMainState();
