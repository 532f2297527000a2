#include "game/input/Orv7Input.h"

// No bindings are loaded yet: the virtual controllers read nothing.
void COrv7Input::Init() {}
void COrv7Input::StepControllers(float) {}
