// The ring queues live in core; this name stays for the flight code.
#pragma once
#include "core/Queue.h"
