// Installs what the generator kinds read of the objects their nodes follow (cone, weapon, demo
// pool and aircraft objects) and of the play; the effect hooks install it with theirs.
#pragma once

void InstallGeneratorObjectHooks();
void RemoveGeneratorObjectHooks();
