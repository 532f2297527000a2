// The QTXR writer of kdfpack: a texture pack (kind 2, layout 12) and its separate image
// block of "DDS " images, from a text description.
#pragma once

// Returns the process exit code.
int WriteQtxrPack(const char* pszPack, const char* pszData, const char* pszDescription);
