// The online quick-communication object (online/rules/SimpleCommunication.h).
#pragma once
#include "online/rules/SimpleCommunication.h"
