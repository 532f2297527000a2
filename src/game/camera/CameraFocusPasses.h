// The focus passes of the director's focus state, as the round views, the one-shot views and the
// director select them.
#pragma once
#include <cstdint>

struct CameraViewState;
namespace ORV {
class COrv7CameraGameDirector;
}

// First and second focus pass numbers (-1 for none): by the focus state's pass label while the
// focus state is not idle, else by the event context's sequence word.
void GetFocusPasses(const ORV::COrv7CameraGameDirector& director, int32_t* pFirst, int32_t* pSecond);
int32_t GetFirstFocusPass(const ORV::COrv7CameraGameDirector& director);
// The first focus pass exists in the pass database and is of pass type 24.
bool IsFocusPassKind24(ORV::COrv7CameraGameDirector& director);

// The focus state a view saves: camera number, target handle, pass label and shot index.
bool SaveFocusState(const ORV::COrv7CameraGameDirector* pDirector, int32_t nCamera, CameraViewState* pState);
// Restores that record into the director's focus state (focusing, no time limit) when it names
// this camera, a label 0..255 and a shot 0..99, and its handle reads back (with bResolvedOnly, to
// an object still there); else false and nothing changes.
bool LoadFocusState(ORV::COrv7CameraGameDirector* pDirector, int32_t nCamera, const CameraViewState& state,
                    bool bResolvedOnly);
