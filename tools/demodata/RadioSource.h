#pragma once
// Writes a radio script set and a talker table from their text form; 0 on success.
int WriteRadioData(const char* pszSource, const char* pszSetOut, const char* pszTalkersOut);
