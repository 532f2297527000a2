// Writes scene ("QFICSCEN") and cut ("QFICCUT") files.
//
// Text form, one item a line ('#' starts a comment):
//   scene <SceneID> <SceneName> <policy> [<PrimaryTrackID> <PrimaryTrackName>]
//   segments <count>
//   track <TrackID> <TrackName>
//   cuts <segment 1..count> <CutID>:<CutName> ...     (for the last track)
// or
//   cut <CutID> <CutName>
//   instance <id> <kind> <name> <kind name> [<payload bytes> | resources <index> ...]
//                                     (resources: a tagged block naming the segment's resources)
//   parameter <id> <name> u32|f32 <value>
//   frames <n> [<frame number> ...]   (the frames written, 1..n unless listed)
//   record <frame> <code> [<name> [<u32 payload word> ...]]
//   nostream                          (no frame stream chunk)
// or a curve set ("MOP2"): a camera's (one clip), its channels as the camera instance reads them,
// or a motion set of several clips (a soldier's motion library: one curves block a clip, each
// name once, in the order written):
//   curves <clip name> <frames>
//   rotation <x> <y> <z> <w>          (a quaternion, the whole clip)
//   angle <horizontal degrees>        (the whole clip)
//   position <frame> <x> <y> <z>      (keys in frame order, at least one)
// and in the scene and cut forms
//   header <format code> <version A> <version B>
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace cinefile {

struct Header {
  uint8_t Format = 2, VersionA = 1, VersionB = 0;
};

struct SceneCut {
  uint32_t ID = 0;
  std::string Name;
};
struct SceneTrack {
  uint32_t ID = 0;
  std::string Name;
  std::vector<std::vector<SceneCut>> Segments;
};
struct Scene {
  Header Head;
  uint32_t ID = 1;
  std::string Name = "scene";
  uint32_t Policy = 1;
  uint32_t PrimaryID = 0;
  std::string PrimaryName;
  uint32_t SegmentCount = 1;
  std::vector<SceneTrack> Tracks;
};

struct Instance {
  uint16_t ID = 0, Kind = 0;
  std::string Name, KindName;
  std::vector<uint8_t> Data;
};
struct Parameter {
  uint16_t ID = 0;
  std::string Name;
  std::vector<uint8_t> Data;
};
struct Record {
  uint32_t Frame = 0;
  uint16_t Code = 0;
  std::string Name;
  std::vector<uint8_t> Data;
};
struct Cut {
  Header Head;
  uint32_t ID = 1;
  std::string Name = "cut";
  std::vector<Instance> Instances;
  std::vector<Parameter> Parameters;
  std::vector<uint32_t> Frames;  // frame numbers in stream order
  std::vector<Record> Records;
  bool Stream = true;
};

struct CameraCurves {
  std::string Name = "camera";
  uint16_t Frames = 1;
  float Rotation[4] = {0, 0, 0, 1};
  float AngleDegrees = 60;
  struct Key {
    uint16_t Frame;
    float Position[3];
  };
  std::vector<Key> Keys;
};

// The instance block of a cut's instance: the resource indices, then the end.
std::vector<uint8_t> ResourceBlock(const std::vector<uint32_t>& resources);
std::vector<uint8_t> WriteCurves(const CameraCurves& curves);
// One clip a curves record, in order; WriteCurves is the set of one.
std::vector<uint8_t> WriteCurveSet(const std::vector<CameraCurves>& clips);
std::vector<uint8_t> WriteScene(const Scene& scene);
std::vector<uint8_t> WriteCut(const Cut& cut);
// The file of a text form; false with a message on a line it cannot read.
bool WriteText(const std::string& text, std::vector<uint8_t>* pOut, std::string* pError);

}  // namespace cinefile
