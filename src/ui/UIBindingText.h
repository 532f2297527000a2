// The binding lists the controls screens exchange with the movies: "action#key," for every
// entry in ascending action order.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/input/BindingSet.h"

// Reads a movie's list from the first uBytes bytes of psz (no terminator needed): tokens split
// at "," and "#", alternating action and key, each read as a decimal integer; a key token
// "undefined" ends the list, and so does the end of the tokens (a dangling action is dropped).
// bShortCodes stores each key as an unsigned 16-bit value.
void ParseBindingList(const char* psz, size_t uBytes, bool bShortCodes, BindingSet& out);
// Writes the set into pszOut (uBytes with its terminator), leaving out nSkipAction (-1 for
// none); false when the text did not fit (the text then ends at the last whole entry).
bool FormatBindingList(const BindingSet& set, int32_t nSkipAction, char* pszOut, uint32_t uBytes);
// A device name a movie may hand the binding files: at most 259 bytes, no control character,
// no bracket and no "=".
bool IsBindingDeviceName(const char* psz, size_t uBytes);
