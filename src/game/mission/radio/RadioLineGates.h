// The steps a radio line passes between its conditions and a player: the timing gate, the
// mission mask, the variant choice, the commit with its repeat limit and chance, and the queue's
// validity check and drop.
#pragma once
#include <cstdint>

class COrv7RadioManager;
class COrv7RadioScriptSet;
struct SRadioLine;
struct SRadioLineState;

// The mission class of a mission id (ids 3..19 and 200..209; 0 for any other).
int32_t RadioMissionClass(int32_t nMissionId);

bool RadioLineTimingGate(COrv7RadioManager& radio, COrv7RadioScriptSet& set, const SRadioLine& line,
                         SRadioLineState& state);
bool RadioLineMissionMask(const COrv7RadioScriptSet& set, const SRadioLine& line);
bool RadioLineCommit(COrv7RadioManager& radio, COrv7RadioScriptSet& set, const SRadioLine& line,
                     SRadioLineState& state);
void RadioLineOnForced(COrv7RadioManager& radio, const SRadioLine& line, SRadioLineState& state);
bool RadioLineStillValid(COrv7RadioManager& radio, const SRadioLine& line, const SRadioLineState& state);
void RadioLineOnDropped(COrv7RadioScriptSet& set, const SRadioLine& line, SRadioLineState& state);

// The line to play in place of a grouped line (0xFFFF when the line is not grouped); draws the
// variant class by the chance percentages and refills the group's candidate bag when it holds
// none of that class. The bag holds at most 64 entries.
uint16_t RadioLineChooseVariant(COrv7RadioManager& radio, COrv7RadioScriptSet& set, const SRadioLine& line,
                                SRadioLineState& state);
bool RadioLineOnStart(COrv7RadioManager& radio, const SRadioLine& line, SRadioLineState& state);
void RadioLineOnPlayed(COrv7RadioManager& radio, COrv7RadioScriptSet& set, const SRadioLine& line,
                       SRadioLineState& state);
void RadioLineOnEnd(COrv7RadioManager& radio, COrv7RadioScriptSet& set, const SRadioLine& line,
                    SRadioLineState& state);
