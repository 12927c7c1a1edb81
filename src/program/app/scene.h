// The scene: camera and model set up once, drawn once per frame.
#pragma once

void SetupScene();
void DrawScene();
