/*
 * Parses a line-based text form into plain structs and serialises them as little-endian bytes in
 * memory. WriteText reads all lines first, then hands what it collected to WriteScene, WriteCut or
 * WriteCurveSet. Scene and cut files are a 16-byte header followed by tagged chunks, whose
 * payloads are built first because a chunk's head holds the payload's size. Curve files work by
 * offsets instead: room is reserved as zeros and patched once a part's place is known, counting
 * from the start of the set, the clip or the key block that holds the offset.
 */
#include "cinefile/CinemaWriter.h"

#include <cstring>
#include <sstream>

namespace cinefile {
namespace {

// Keeps the low 16 bits, low byte first: 0x1234 becomes 34 12. U32 is two of these, low half
// first.
void U16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void U32(std::vector<uint8_t>& b, uint32_t v) {
  U16(b, v & 0xFFFF);
  U16(b, v >> 16);
}
// The length counts the closing NUL: "cut" is written as 4, 0, 'c', 'u', 't', 0.
void Name(std::vector<uint8_t>& b, const std::string& s) {
  U16(b, static_cast<uint32_t>(s.size() + 1));
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}

// The magic has at most eight characters, since Format goes in at byte 8. The seven of "QFICCUT"
// leave byte 7 zero, as are the bytes not set here.
std::vector<uint8_t> Start(const char* pMagic, const Header& h) {
  std::vector<uint8_t> b(16, 0);
  std::memcpy(b.data(), pMagic, std::strlen(pMagic));
  b[8] = h.Format;
  b[10] = h.VersionA;
  b[11] = h.VersionB;
  return b;
}

// The head is eight bytes: tag, a zero word, payload size. Callers that pad pass file size + 8 to
// Pad for this reason, and the padding counts in the size because it is part of the payload.
void Chunk(std::vector<uint8_t>& file, uint16_t uTag, const std::vector<uint8_t>& payload) {
  U16(file, uTag);
  U16(file, 0);
  U32(file, static_cast<uint32_t>(payload.size()));
  file.insert(file.end(), payload.begin(), payload.end());
}

// Aligns to the file, not to the payload: uFileOffset is where the payload will start. A scene
// header payload at offset 24 with an empty primary name is 23 bytes long, so one zero brings its
// end from 47 to 48.
void Pad(std::vector<uint8_t>& payload, size_t uFileOffset) {
  while ((uFileOffset + payload.size()) % 4 != 0) payload.push_back(0);
}

// Records follow one another unpadded. An empty list gives an empty payload, and WriteCut still
// writes the chunk.
std::vector<uint8_t> NameRecords(const std::vector<std::pair<uint16_t, std::string>>& names) {
  std::vector<uint8_t> p;
  for (const auto& [id, s] : names) {
    U16(p, id);
    Name(p, s);
  }
  return p;
}

std::vector<uint8_t> U32Bytes(uint32_t v) {
  std::vector<uint8_t> b;
  U32(b, v);
  return b;
}

// Overwrites bytes that must already exist; it never grows the buffer, so callers reserve the room
// first.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
// Aligns the buffer's own size. For a clip this holds in the file as well because WriteCurveSet
// places clips on 16-byte boundaries.
void Align(std::vector<uint8_t>& b, size_t a) {
  while (b.size() % a) b.push_back(0);
}
void Float(std::vector<uint8_t>& b, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  U32(b, u);
}

// One block of key runs: a header, eight bytes a track, the frame lists, then each run's data.
struct KeyRun {
  // Left empty for a run with one value for the whole clip; Block then adds nothing to the frame
  // lists for it.
  std::vector<uint16_t> Frames;
  std::vector<float> Data;
  uint16_t Keys = 1;
};
// Returns where the block starts in c, while the offsets stored inside it count from that start.
// Two constant runs of four floats give a 24-byte head, no frame lists, data at 24 and 40, and 56
// bytes in all. Positions are kept as indices because c may reallocate as it grows.
size_t Block(std::vector<uint8_t>& c, const std::vector<KeyRun>& runs) {
  Align(c, 4);
  const size_t at = c.size();
  c.resize(at + 8 + 8 * runs.size(), 0);
  const size_t frames = c.size() - at;
  uint32_t pos = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    // The track's first entry in the shared frame lists, counted in frames and not in bytes.
    Put16(c, at + 12 + 8 * i, pos);
    for (uint16_t f : runs[i].Frames) U16(c, f);
    pos += static_cast<uint32_t>(runs[i].Frames.size());
  }
  Put16(c, at + 2, static_cast<uint32_t>(frames));
  Put16(c, at + 6, static_cast<uint32_t>(c.size() - at));
  // A second pass, because the data starts after the last run's frame list. Three position keys
  // end their list at 22, so their data starts at 24.
  for (size_t i = 0; i < runs.size(); ++i) {
    Align(c, 4);
    Put16(c, at + 8 + 8 * i, runs[i].Keys);
    Put16(c, at + 14 + 8 * i, static_cast<uint32_t>(c.size() - at));
    for (float f : runs[i].Data) Float(c, f);
  }
  return at;
}

}  // namespace

// The tag length covers the text alone, with no NUL, unlike Name: 19 for DEMORESOURCE, 10 for END.
// No index count is written; the END tag follows the last index.
std::vector<uint8_t> ResourceBlock(const std::vector<uint32_t>& resources) {
  std::vector<uint8_t> v;
  auto tag = [&v](const std::string& name, const std::vector<uint32_t>& words) {
    U16(v, static_cast<uint32_t>(7 + name.size()));
    const std::string full = "ORVTAG_" + name;
    v.insert(v.end(), full.begin(), full.end());
    for (uint32_t w : words) U32(v, w);
  };
  tag("DEMORESOURCE", resources);
  tag("END", {});
  return v;
}

namespace {
// A 64-byte head, three 16-byte track records at 64, the segment start at 112, a 16-byte table at
// 116, then the key blocks: rotation and angle at 132, position at 188. With one position key the
// data ends at 220 and is padded to 224, the size stored at byte 8.
std::vector<uint8_t> CurvesClip(const CameraCurves& k) {
  // The clip: track 0 the position (animated), 1 the rotation and 2 the horizontal angle (radians)
  // in channels 0..2, 4..7 and 8.
  std::vector<uint8_t> c(64, 0);
  c[4] = c[5] = 2;
  c[52] = 1;
  Put16(c, 16, k.Frames);
  Put16(c, 18, 2);
  Put16(c, 20, 1);
  Put16(c, 22, 2);
  Put32(c, 24, static_cast<uint32_t>(c.size()));
  auto track = [&c](uint32_t key, uint8_t kind, uint8_t stride, uint16_t first, uint16_t count) {
    const size_t at = c.size();
    c.resize(at + 16, 0);
    Put32(c, at, key);
    Put16(c, at + 6, 0xFFFF);
    c[at + 8] = kind;
    c[at + 9] = stride;
    Put16(c, at + 12, first);
    Put16(c, at + 14, count);
  };
  constexpr uint8_t kPosition = 5, kQuaternion = 7;
  // The two constant tracks come first and the animated one last, the order in which their runs go
  // to Block below. The runs carry no track key, so keep the two orders in step.
  track(1, kQuaternion, 4, 4, 4);
  track(2, kPosition, 4, 8, 1);
  track(0, kPosition, 3, 0, 4);
  Put32(c, 28, static_cast<uint32_t>(c.size()));
  U16(c, 0);  // the one segment starts at frame 0
  Align(c, 4);
  Put32(c, 32, static_cast<uint32_t>(c.size()));
  const size_t table = c.size();
  c.resize(table + 16, 0);
  KeyRun rotation, angle, position;
  rotation.Data.assign(k.Rotation, k.Rotation + 4);
  // Degrees to radians, 60 giving about 1.0472, filled out with zeros to the four floats that the
  // track's stride states.
  angle.Data = {k.AngleDegrees * 0.017453292f, 0, 0, 0};
  for (const CameraCurves::Key& key : k.Keys) {
    position.Frames.push_back(key.Frame);
    position.Data.insert(position.Data.end(), key.Position, key.Position + 3);
  }
  position.Keys = static_cast<uint16_t>(k.Keys.size());
  // Block grows c before Put32 writes, so the table is addressed by index; a pointer taken earlier
  // could dangle.
  Put32(c, table + 4, static_cast<uint32_t>(Block(c, {rotation, angle})));
  Put32(c, table + 12, static_cast<uint32_t>(Block(c, {position})));
  Align(c, 16);
  Put32(c, 8, static_cast<uint32_t>(c.size()));
  return c;
}
}  // namespace

std::vector<uint8_t> WriteCurves(const CameraCurves& k) { return WriteCurveSet({k}); }

std::vector<uint8_t> WriteCurveSet(const std::vector<CameraCurves>& clips) {
  // The set: a header, the clip table and the name table, the names, then the clips, each on a
  // 16-byte boundary.
  const uint32_t n = static_cast<uint32_t>(clips.size());
  std::vector<uint8_t> s(32, 0);
  std::memcpy(s.data(), "MOP2", 4);
  Put32(s, 12, 1);
  Put32(s, 16, n);
  Put32(s, 24, 32);
  Put32(s, 28, 32 + 4 * n);
  // Room for both tables, four bytes a clip in each. With two clips the clip table is at 32, the
  // name table at 40 and the first name at 48.
  s.resize(32 + 8 * n, 0);
  for (uint32_t i = 0; i < n; ++i) {
    Put32(s, 32 + 4 * n + 4 * i, static_cast<uint32_t>(s.size()));
    s.insert(s.end(), clips[i].Name.begin(), clips[i].Name.end());
    s.push_back(0);
  }
  for (uint32_t i = 0; i < n; ++i) {
    // Needed after the names, whose length is arbitrary; a clip already ends on a multiple of 16.
    Align(s, 16);
    Put32(s, 32 + 4 * i, static_cast<uint32_t>(s.size()));
    const std::vector<uint8_t> c = CurvesClip(clips[i]);
    s.insert(s.end(), c.begin(), c.end());
  }
  return s;
}

// After the scene's two chunks, a track adds four: its id, its name, the cut ids by segment and
// the cut names by segment.
std::vector<uint8_t> WriteScene(const Scene& s) {
  std::vector<uint8_t> f = Start("QFICSCEN", s.Head);
  std::vector<uint8_t> h;
  U32(h, s.ID);
  U32(h, static_cast<uint32_t>(s.Tracks.size()));
  U32(h, s.SegmentCount);
  U32(h, s.Policy);
  U32(h, s.PrimaryID);
  Name(h, s.PrimaryName);
  Pad(h, f.size() + 8);
  Chunk(f, 0x1000, h);
  std::vector<uint8_t> n;
  Name(n, s.Name);
  Pad(n, f.size() + 8);
  Chunk(f, 0x1001, n);
  for (const SceneTrack& t : s.Tracks) {
    Chunk(f, 0x2000, U32Bytes(t.ID));
    std::vector<uint8_t> tn;
    Name(tn, t.Name);
    Pad(tn, f.size() + 8);
    Chunk(f, 0x2001, tn);
    std::vector<uint8_t> ids, names;
    // Runs to SegmentCount, not to the track's own list count, so tracks have equal numbers of
    // lists. A segment the track lacks is written as a count of 0.
    for (uint32_t i = 0; i < s.SegmentCount; ++i) {
      const std::vector<SceneCut> none;
      const std::vector<SceneCut>& list = i < t.Segments.size() ? t.Segments[i] : none;
      U32(ids, static_cast<uint32_t>(list.size()));
      for (const SceneCut& c : list) U32(ids, c.ID);
    }
    Chunk(f, 0x2002, ids);
    // Taken after the id chunk is appended, since that moves the names' place in the file. The
    // names are padded after each segment, not just at the end.
    const size_t uNamesAt = f.size() + 8;
    for (uint32_t i = 0; i < s.SegmentCount; ++i) {
      const std::vector<SceneCut> none;
      const std::vector<SceneCut>& list = i < t.Segments.size() ? t.Segments[i] : none;
      U32(names, static_cast<uint32_t>(list.size()));
      for (const SceneCut& c : list) Name(names, c.Name);
      Pad(names, uNamesAt);
    }
    Chunk(f, 0x2003, names);
  }
  return f;
}

// The names go into chunks of their own, keyed by id, kind or code, and an empty name adds no
// record there.
std::vector<uint8_t> WriteCut(const Cut& c) {
  std::vector<uint8_t> f = Start("QFICCUT", c.Head);
  Chunk(f, 0x3000, U32Bytes(c.ID));
  std::vector<uint8_t> n;
  Name(n, c.Name);
  Pad(n, f.size() + 8);
  Chunk(f, 0x3010, n);
  std::vector<uint8_t> inst;
  std::vector<std::pair<uint16_t, std::string>> instNames, kindNames, paramNames, objNames;
  for (const Instance& i : c.Instances) {
    U16(inst, i.ID);
    U16(inst, i.Kind);
    U32(inst, static_cast<uint32_t>(i.Data.size()));
    inst.insert(inst.end(), i.Data.begin(), i.Data.end());
    if (!i.Name.empty()) instNames.push_back({i.ID, i.Name});
    if (!i.KindName.empty()) kindNames.push_back({i.Kind, i.KindName});
  }
  Chunk(f, 0x3020, inst);
  Chunk(f, 0x3021, NameRecords(instNames));
  Chunk(f, 0x3022, NameRecords(kindNames));
  std::vector<uint8_t> par;
  for (const Parameter& p : c.Parameters) {
    U16(par, p.ID);
    U16(par, 0);
    U32(par, static_cast<uint32_t>(p.Data.size()));
    par.insert(par.end(), p.Data.begin(), p.Data.end());
    if (!p.Name.empty()) paramNames.push_back({p.ID, p.Name});
  }
  Chunk(f, 0x3030, par);
  Chunk(f, 0x3031, NameRecords(paramNames));
  if (c.Stream) {
    std::vector<uint8_t> st;
    auto rec = [&st](uint16_t code, const std::vector<uint8_t>& data) {
      U16(st, code);
      U16(st, 0);
      U32(st, static_cast<uint32_t>(data.size()));
      st.insert(st.end(), data.begin(), data.end());
    };
    // For frames 1 and 2 and one record on frame 2 the stream is 0x8001, 0x8002 (1), 0x8003 (1),
    // 0x8002 (2), the record, 0x8003 (2), 0x8004. Records within a frame keep their order in
    // c.Records; one whose frame is not in c.Frames does not reach the stream.
    rec(0x8001, {});
    for (uint32_t fr : c.Frames) {
      rec(0x8002, U32Bytes(fr));
      for (const Record& r : c.Records)
        if (r.Frame == fr) rec(r.Code, r.Data);
      rec(0x8003, U32Bytes(fr));
    }
    rec(0x8004, {});
    Chunk(f, 0x3040, st);
  }
  for (const Record& r : c.Records) {
    bool bSeen = false;
    // A code gets one name, the first non-empty one met, however many records share it.
    for (const auto& e : objNames) bSeen = bSeen || e.first == r.Code;
    if (!r.Name.empty() && !bSeen) objNames.push_back({r.Code, r.Name});
  }
  Chunk(f, 0x3041, NameRecords(objNames));
  return f;
}

// *pOut is set after the last line has passed, so a failure leaves it alone. The header line may
// stand anywhere, as it is applied at the end; curve sets do not use it. Errors found after the
// loop carry the last line's number.
bool WriteText(const std::string& text, std::vector<uint8_t>* pOut, std::string* pError) {
  std::istringstream in(text);
  std::string line;
  Scene scene;
  Cut cut;
  std::vector<CameraCurves> sets;
  Header head;
  bool bScene = false, bCut = false, bCurves = false;
  int nLine = 0;
  auto fail = [&](const char* pWhat) {
    *pError = "line " + std::to_string(nLine) + ": " + pWhat;
    return false;
  };
  while (std::getline(in, line)) {
    ++nLine;
    // A '#' cuts the line wherever it stands, so names cannot contain one.
    if (size_t h = line.find('#'); h != std::string::npos) line.resize(h);
    std::istringstream w(line);
    std::string k;
    if (!(w >> k)) continue;
    if (k == "header") {
      // Read as unsigned because >> into a uint8_t would take one character, not a number.
      unsigned a = 0, b = 0, c = 0;
      if (!(w >> a >> b >> c)) return fail("header needs three numbers");
      head = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c)};
    } else if (k == "scene") {
      bScene = true;
      if (!(w >> scene.ID >> scene.Name >> scene.Policy)) return fail("scene needs id, name and policy");
      w >> scene.PrimaryID >> scene.PrimaryName;
    } else if (k == "segments") {
      if (!(w >> scene.SegmentCount)) return fail("segments needs a count");
    } else if (k == "track") {
      SceneTrack t;
      if (!(w >> t.ID >> t.Name)) return fail("track needs id and name");
      scene.Tracks.push_back(t);
    } else if (k == "cuts") {
      uint32_t s = 0;
      if (!(w >> s) || s == 0 || scene.Tracks.empty()) return fail("cuts needs a segment and a track");
      SceneTrack& t = scene.Tracks.back();
      // Segments count from 1 in the text. The list only grows, so cuts lines may come in any
      // segment order, and a second line for a segment adds to it.
      if (t.Segments.size() < s) t.Segments.resize(s);
      std::string e;
      while (w >> e) {
        // The first colon splits the entry: "12:a:b" is cut 12 with the name "a:b".
        const size_t c = e.find(':');
        if (c == std::string::npos) return fail("cut entries are id:name");
        t.Segments[s - 1].push_back({static_cast<uint32_t>(std::stoul(e.substr(0, c))), e.substr(c + 1)});
      }
    } else if (k == "cut") {
      bCut = true;
      if (!(w >> cut.ID >> cut.Name)) return fail("cut needs id and name");
    } else if (k == "instance") {
      Instance i;
      unsigned id = 0, kind = 0, n = 0;
      if (!(w >> id >> kind >> i.Name >> i.KindName)) return fail("instance needs id, kind and names");
      i.ID = static_cast<uint16_t>(id);
      i.Kind = static_cast<uint16_t>(kind);
      std::string more;
      if (w >> more && more == "resources") {
        std::vector<uint32_t> resources;
        uint32_t r = 0;
        while (w >> r) resources.push_back(r);
        i.Data = ResourceBlock(resources);
      } else if (!more.empty()) {
        try {
          n = static_cast<unsigned>(std::stoul(more));
        } catch (...) {
          return fail("instance payload is a byte count or resources");
        }
        // A byte count makes a counting pattern: 4 gives 00 01 02 03, starting again at 0 after
        // 255.
        for (unsigned b = 0; b < n; ++b) i.Data.push_back(static_cast<uint8_t>(b));
      }
      cut.Instances.push_back(i);
    } else if (k == "parameter") {
      Parameter p;
      unsigned id = 0;
      std::string type;
      if (!(w >> id >> p.Name >> type)) return fail("parameter needs id, name and type");
      p.ID = static_cast<uint16_t>(id);
      if (type == "u32") {
        uint32_t v = 0;
        if (!(w >> v)) return fail("u32 value");
        p.Data = U32Bytes(v);
      } else if (type == "f32") {
        float v = 0;
        if (!(w >> v)) return fail("f32 value");
        uint32_t u;
        std::memcpy(&u, &v, 4);
        p.Data = U32Bytes(u);
      } else {
        return fail("parameter type is u32 or f32");
      }
      cut.Parameters.push_back(p);
    } else if (k == "frames") {
      uint32_t n = 0, v = 0;
      if (!(w >> n)) return fail("frames needs a count");
      while (w >> v) cut.Frames.push_back(v);
      // The count is used when no frame has been listed: "frames 3" gives 1, 2, 3, while "frames 2
      // 5 9" gives 5 and 9.
      if (cut.Frames.empty())
        for (uint32_t i = 1; i <= n; ++i) cut.Frames.push_back(i);
    } else if (k == "record") {
      Record r;
      unsigned code = 0;
      // The code is hexadecimal, and the stream goes back to decimal for the payload. "record 2 10
      // door 258" gives code 16 and the bytes 02 01 00 00.
      if (!(w >> r.Frame >> std::hex >> code >> std::dec)) return fail("record needs frame and code");
      r.Code = static_cast<uint16_t>(code);
      uint32_t v = 0;
      if (w >> r.Name)
        while (w >> v) {
          const std::vector<uint8_t> b = U32Bytes(v);
          r.Data.insert(r.Data.end(), b.begin(), b.end());
        }
      cut.Records.push_back(r);
    } else if (k == "curves") {
      // A new curves line closes the clip before it, which must have a key by then.
      if (!sets.empty() && sets.back().Keys.empty()) return fail("curves need a position key");
      bCurves = true;
      unsigned n = 0;
      CameraCurves& curves = sets.emplace_back();
      if (!(w >> curves.Name >> n) || n == 0 || n > 65535) return fail("curves needs a name and 1..65535 frames");
      for (size_t i = 0; i + 1 < sets.size(); ++i)
        if (sets[i].Name == curves.Name) return fail("two curves of one name");
      curves.Frames = static_cast<uint16_t>(n);
    } else if ((k == "rotation" || k == "angle" || k == "position") && sets.empty()) {
      return fail("rotation, angle and position follow a curves line");
    } else if (k == "rotation") {
      float* q = sets.back().Rotation;
      if (!(w >> q[0] >> q[1] >> q[2] >> q[3])) return fail("rotation needs four numbers");
    } else if (k == "angle") {
      if (!(w >> sets.back().AngleDegrees)) return fail("angle needs a number");
    } else if (k == "position") {
      unsigned f = 0;
      CameraCurves::Key key{};
      CameraCurves& curves = sets.back();
      // Frames count from 0, so a clip of 30 frames takes keys at 0 to 29. The next test asks for
      // strictly rising frames, which also refuses a repeated one.
      if (!(w >> f >> key.Position[0] >> key.Position[1] >> key.Position[2]) || f >= curves.Frames)
        return fail("position needs a frame inside the curves and three numbers");
      if (!curves.Keys.empty() && f <= curves.Keys.back().Frame) return fail("position keys go in frame order");
      key.Frame = static_cast<uint16_t>(f);
      curves.Keys.push_back(key);
    } else if (k == "nostream") {
      cut.Stream = false;
    } else {
      return fail("unknown item");
    }
  }
  if (bCurves) {
    if (bScene || bCut) return fail("a file is a scene, a cut or curves");
    // The check on a curves line looks at the clip before it, so the last clip is checked here.
    if (sets.back().Keys.empty()) return fail("curves need a position key");
    *pOut = WriteCurveSet(sets);
    return true;
  }
  // Equal flags mean both kinds or neither, and both cases are refused.
  if (bScene == bCut) return fail("a file is either a scene or a cut");
  scene.Head = head;
  cut.Head = head;
  *pOut = bScene ? WriteScene(scene) : WriteCut(cut);
  return true;
}

}  // namespace cinefile
