/*
 * Forwards the shell's static calls to the ORV::COrv7Input singleton.
 */
#include "game/input/Orv7Input.h"

void COrv7Input::Init() { ORV::COrv7Input::GetInstance().Init(); }
void COrv7Input::StepControllers(float fDelta) { ORV::COrv7Input::GetInstance().StepControllers(fDelta); }
