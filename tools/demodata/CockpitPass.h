#pragma once
// Writes the demo aircraft's cockpit pass record to the file; 0 on success.
int WriteCockpitPass(const char* pszOut);
