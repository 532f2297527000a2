#include "cinefile/CinemaWriter.h"

#include <cstring>
#include <sstream>

namespace cinefile {
namespace {

void U16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void U32(std::vector<uint8_t>& b, uint32_t v) {
  U16(b, v & 0xFFFF);
  U16(b, v >> 16);
}
void Name(std::vector<uint8_t>& b, const std::string& s) {
  U16(b, static_cast<uint32_t>(s.size() + 1));
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}

std::vector<uint8_t> Start(const char* pMagic, const Header& h) {
  std::vector<uint8_t> b(16, 0);
  std::memcpy(b.data(), pMagic, std::strlen(pMagic));
  b[8] = h.Format;
  b[10] = h.VersionA;
  b[11] = h.VersionB;
  return b;
}

void Chunk(std::vector<uint8_t>& file, uint16_t uTag, const std::vector<uint8_t>& payload) {
  U16(file, uTag);
  U16(file, 0);
  U32(file, static_cast<uint32_t>(payload.size()));
  file.insert(file.end(), payload.begin(), payload.end());
}

void Pad(std::vector<uint8_t>& payload, size_t uFileOffset) {
  while ((uFileOffset + payload.size()) % 4 != 0) payload.push_back(0);
}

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

}  // namespace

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
    for (uint32_t i = 0; i < s.SegmentCount; ++i) {
      const std::vector<SceneCut> none;
      const std::vector<SceneCut>& list = i < t.Segments.size() ? t.Segments[i] : none;
      U32(ids, static_cast<uint32_t>(list.size()));
      for (const SceneCut& c : list) U32(ids, c.ID);
    }
    Chunk(f, 0x2002, ids);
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
    for (const auto& e : objNames) bSeen = bSeen || e.first == r.Code;
    if (!r.Name.empty() && !bSeen) objNames.push_back({r.Code, r.Name});
  }
  Chunk(f, 0x3041, NameRecords(objNames));
  return f;
}

bool WriteText(const std::string& text, std::vector<uint8_t>* pOut, std::string* pError) {
  std::istringstream in(text);
  std::string line;
  Scene scene;
  Cut cut;
  Header head;
  bool bScene = false, bCut = false;
  int nLine = 0;
  auto fail = [&](const char* pWhat) {
    *pError = "line " + std::to_string(nLine) + ": " + pWhat;
    return false;
  };
  while (std::getline(in, line)) {
    ++nLine;
    if (size_t h = line.find('#'); h != std::string::npos) line.resize(h);
    std::istringstream w(line);
    std::string k;
    if (!(w >> k)) continue;
    if (k == "header") {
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
      if (t.Segments.size() < s) t.Segments.resize(s);
      std::string e;
      while (w >> e) {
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
      w >> n;
      i.ID = static_cast<uint16_t>(id);
      i.Kind = static_cast<uint16_t>(kind);
      for (unsigned b = 0; b < n; ++b) i.Data.push_back(static_cast<uint8_t>(b));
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
      if (cut.Frames.empty())
        for (uint32_t i = 1; i <= n; ++i) cut.Frames.push_back(i);
    } else if (k == "record") {
      Record r;
      unsigned code = 0;
      if (!(w >> r.Frame >> std::hex >> code >> std::dec)) return fail("record needs frame and code");
      r.Code = static_cast<uint16_t>(code);
      uint32_t v = 0;
      if (w >> r.Name)
        while (w >> v) {
          const std::vector<uint8_t> b = U32Bytes(v);
          r.Data.insert(r.Data.end(), b.begin(), b.end());
        }
      cut.Records.push_back(r);
    } else if (k == "nostream") {
      cut.Stream = false;
    } else {
      return fail("unknown item");
    }
  }
  if (bScene == bCut) return fail("a file is either a scene or a cut");
  scene.Head = head;
  cut.Head = head;
  *pOut = bScene ? WriteScene(scene) : WriteCut(cut);
  return true;
}

}  // namespace cinefile
