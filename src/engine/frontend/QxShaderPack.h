// The front-end mode flag as the title mode sets it (the shader front end is QxShader.h).
#pragma once
#include <cstdint>

// The front-end flag that the user-interface draw callback reads.
void QxSystemSetFrontEndMode(uint8_t bFlag);
uint8_t QxSystemGetFrontEndMode();
