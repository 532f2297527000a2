// The camera set's five culling frustums, built once a frame from each camera's view and lens.
#pragma once

class COrv7CameraSet;

// For each camera: a standard-depth perspective from its lens, its field of view widened by
// (16/9) / aspect on displays narrower than 16:9 (culling at least as wide as a 16:9 view while
// rendering keeps the camera's own), times its view, into the camera's six planes.
void ComputeCameraFrustums(COrv7CameraSet& set);
