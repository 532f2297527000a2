// The hierarchical state machine lives in core; this name stays for the flight code.
#pragma once
#include "core/Hsm.h"
