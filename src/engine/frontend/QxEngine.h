// The render core's front end lives in engine/frontend; this name stays for its older callers.
#pragma once
#include "engine/frontend/QxFrontEnd.h"
