// The engine's view state: view, projection and viewport matrices and the data derived from
// them on demand (view-projection, near plane and side planes in view and world space).
// Projections follow the engine's convention: view space looks down -Z, clip depth -1 to 1.
// Planes are normalised and a point p is visible when a*p.x + b*p.y + c*p.z + d >= 0. The
// side-planes matrix holds the left, right, bottom and top planes as its columns.
#pragma once

#include <cstdint>

#include "core/math/QxMath.h"

namespace QX {

// Dirty words (non-zero = recompute on next read) and recompute counts, for inspection.
struct QxViewStateInfo {
  uint16_t uViewProjDirty, uViewNearDirty, uWorldNearDirty, uWorldSideDirty, uViewSideDirty;
  uint32_t uViewProjBuilds, uViewNearBuilds, uWorldNearBuilds, uWorldSideBuilds, uViewSideBuilds;
  bool bPerspective;
};

void QxLockInit();
void QxLockDelete();

void QxViewStateSetView(const QxMatrix& view);
void QxViewStateSetProjection(const QxMatrix& projection);
void QxViewStateSetViewport(float x, float y, float width, float height, float minDepth, float maxDepth);
void QxViewStateGetView(QxMatrix* out);
void QxViewStateGetProjection(QxMatrix* out);
void QxViewStateGetViewport(QxMatrix* out);
// On the calling thread's current matrix M.
void QxViewStateMultiplyView();            // M := M x view
void QxViewStateMultiplyViewport();        // M := M x viewport
void QxViewStateMultiplyViewProjection();  // M := M x view x projection

// Unlocked getters (callers hold the lock or own the view).
void QxViewNearPlaneGet(QxPlane* out);
void QxWorldNearPlaneGet(QxPlane* out);
void QxViewSidePlanesGet(QxMatrix* out);
void QxWorldSidePlanesGet(QxMatrix* out);
// Locked forms.
void QxViewStateGetWorldNearPlane(QxPlane* out);
void QxViewStateGetWorldSidePlanes(QxMatrix* out);

QxViewStateInfo QxViewStateGetInfo();

}  // namespace QX
