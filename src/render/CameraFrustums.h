// The camera set's five frustums, built from each camera's view-projection matrix.
#pragma once

class COrv7CameraSet;

// Six planes per camera (left, right, bottom, top, near, far) with unit normals, so that a
// sphere is outside when its centre lies more than its radius behind one plane. A camera whose
// matrix gives a degenerate plane keeps that plane all zero (it culls nothing).
void ComputeCameraFrustums(COrv7CameraSet& set);
