// The cut-scene resource manager lives with the cinematics code.
#pragma once
#include "movie/CutsceneResourceManager.h"
