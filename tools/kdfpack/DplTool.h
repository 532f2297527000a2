// DPL writers of kdfpack: content packs (a DPL index followed by the package
// data), raw FHM packages and DFHM file tables, from folders and a small
// description file.
#pragma once

// Each returns the process exit code.
int WriteDplIndex(const char* pszOut, const char* pszDescription);
int WriteFhmPackage(const char* pszOut, const char* pszFolder);
int WriteDfhmTable(const char* pszOut, const char* pszFolder);
