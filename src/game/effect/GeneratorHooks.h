// Installs what the flash, light and impact generator kinds read of cone and weapon effect
// objects; the effect hooks install it with theirs.
#pragma once

void InstallGeneratorObjectHooks();
void RemoveGeneratorObjectHooks();
