// Links the file library's resources to the engine calls they make: texture groups and
// graphics memory.
#pragma once

void InstallFileHooks();
