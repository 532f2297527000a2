/*
 * Turns OBJ text into an indexed triangle mesh, packs such a mesh into one binary image, and reads
 * that image back into plain triangle corners. ParseObj checks the text itself first, hands a
 * rebuilt copy to tinyobjloader, and goes on only if the loader's values and faces agree with its
 * own. It then drops faces without area, sums areas for smoothed normals, cuts faces into
 * triangles and shares equal vertices within submeshes split by material. WriteMeshImage takes
 * that ObjMesh, works out all offsets before it writes a byte, and stores each submesh as one
 * triangle strip. ReadMeshImage relies on the same record sizes, vertex layout and strip rule, so
 * a change to one of the two needs the matching change in the other.
 */
#include "ObjImport.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <map>
#include <sstream>
#include <unordered_map>

#include <tiny_obj_loader.h>

namespace assets {

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low 16 bits, low byte first, whatever the host's byte order; higher bits are dropped.
// The buffer must already reach past at + 1, since nothing here grows it.
void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutF(Bytes& b, size_t at, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(b, at, v);
}
uint32_t Get16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Get32(const Bytes& b, size_t at) {
  uint32_t v = 0;
  // The cast comes before the shift because a byte promotes to signed int, where a shift by 24
  // could run into the sign bit.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return v;
}
float GetF(const Bytes& b, size_t at) {
  const uint32_t v = Get32(b, at);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// IEEE half from float (round to nearest, normals only: unit normals need no more).
uint16_t Half(float f) {
  uint32_t x;
  std::memcpy(&x, &f, 4);
  const uint32_t s = (x >> 16) & 0x8000u;
  // Rebiases the exponent from 127 to 15. For 1.0f the stored exponent is 127, so e is 15 and the
  // result is 15 << 10 = 0x3C00.
  const int32_t e = static_cast<int32_t>((x >> 23) & 0xFF) - 127 + 15;
  uint32_t m = x & 0x7FFFFFu;
  // Sizes below 2^-14 become a zero that keeps its sign; the next line turns sizes too large for a
  // half into infinity.
  if (e <= 0) return static_cast<uint16_t>(s);
  if (e >= 31) return static_cast<uint16_t>(s | 0x7C00u);
  // Adds half of the lowest mantissa bit that is kept (bit 13), so the shift below rounds instead
  // of cutting off.
  m += 0x1000u;  // round
  // Rounding carried out of the mantissa: it is now zero and the exponent goes up by one. A
  // mantissa of 0x7FF000 or more ends here.
  if (m & 0x800000u) return static_cast<uint16_t>(s | ((e + 1) << 10));
  return static_cast<uint16_t>(s | (e << 10) | (m >> 13));
}
float FromHalf(uint32_t h) {
  // An exponent of 0 leaves only the sign in x, so subnormal halves read as zero. Half writes none
  // of them, so its results lose nothing here.
  const uint32_t s = (h & 0x8000u) << 16, e = (h >> 10) & 0x1F, m = h & 0x3FF;
  uint32_t x = s;
  if (e == 31) x |= 0x7F800000u | (m << 13);
  else if (e != 0) x |= ((e - 15 + 127) << 23) | (m << 13);
  float f;
  std::memcpy(&f, &x, 4);
  return f;
}

// A decimal number as OBJ writes it ([sign] digits [. digits] [e [sign] digits]), finite and
// below 1e6 in size. Hex, "nan" and "inf" are not numbers here: the reader would take them as 0.
bool Float(const std::string& s, float* pOut) {
  size_t i = 0, nDigits = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) ++nDigits;
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) ++nDigits;
  // Digits on either side of the point will do: "5." and ".5" pass, while "." and "e5" stop here.
  if (nDigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t nExp = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) ++nExp;
    if (nExp == 0) return false;
  }
  // The whole field must be used up, so "1.5x" is refused instead of being read as 1.5.
  if (i != s.size()) return false;
  errno = 0;
  const float f = std::strtof(s.c_str(), nullptr);
  // The bound itself is accepted: 1e6 passes. *pOut is written only on success.
  if (!std::isfinite(f) || std::fabs(f) > 1e6f) return false;
  *pOut = f;
  return true;
}

// A face corner's index (1-based, or negative from the end) into a list of n entries.
bool Index(const std::string& s, size_t n, size_t* pOut) {
  // The character filter keeps out the leading blanks that strtol would skip; a sign in the
  // middle, as in "1-2", gets past it and is caught by the end check below.
  if (s.empty() || s.size() > 12 || s.find_first_not_of("+-0123456789") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (end != s.c_str() + s.size() || errno != 0 || v == 0) return false;
  // With n = 4, "1" gives 0, "-1" gives 3, "5" gives 4 and "-5" gives -1; the range check refuses
  // the last two. The sum is done in long long so that a negative result stays negative for that
  // check.
  const long long at = v > 0 ? v - 1 : static_cast<long long>(n) + v;
  if (at < 0 || static_cast<unsigned long long>(at) >= n) return false;
  *pOut = static_cast<size_t>(at);
  return true;
}

constexpr size_t kHeader = 48, kGroup = 48, kSubmesh = 48, kMaterial = 32, kTextureRef = 24, kProperty = 32;
constexpr uint8_t kLayout = 6;      // position (3 floats) and normal (4 halves): 20 bytes
constexpr uint8_t kAttribute = 17;  // one texture coordinate of 2 floats: 8 bytes
// The 20 bytes of kLayout plus the 8 of kAttribute. Within a vertex the position starts at byte 0,
// the normal at 12 and the texture coordinate at 20.
constexpr size_t kStride = 28;
constexpr size_t kMaxFaceCorners = 64;
// Can't be mistaken for a real index, because Index only returns values below the length of a
// list.
constexpr size_t kNone = SIZE_MAX;

using Vec3 = std::array<double, 3>;
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// One statement of the text: its first line, its word and its fields (comments cut off; a line
// ending in a backslash goes on on the next).
struct Statement {
  int nLine;
  std::string key;
  std::vector<std::string> args;
};

// What the checks found of one face statement: its line, its material and its corners' indices
// (position, texture coordinate, normal; kNone for one not given).
struct FaceLine {
  int nLine;
  std::string material;
  std::vector<std::array<size_t, 3>> corners;
};

// 2D segment crossing, ends excluded: true when the open segments ab and cd cross.
bool Cross2(const double* a, const double* b, const double* c, const double* d) {
  auto side = [](const double* p, const double* q, const double* r) {
    return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
  };
  // Each value tells which side of one segment's line an end of the other lies on. For (0,0)-(2,2)
  // against (0,2)-(2,0), d1 and d2 are -4 and 4, d3 and d4 are 4 and -4, so they cross. A value of
  // 0 (touching or in line) counts as no crossing.
  const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Cuts a polygon (its corners' positions, in order) into triangles of the same turn by ear
// clipping, in the plane of its area vector. Corners with no area between them give no triangle.
// False when two of its edges cross.
bool EarClip(const std::vector<Vec3>& p, const Vec3& area, std::vector<std::array<size_t, 3>>* pOut) {
  pOut->clear();
  const size_t n = p.size();
  // A triangle needs no plane and no crossing test. For larger polygons the area vector must not
  // be zero, as it is divided by its length; ParseObj leaves out faces without area before it
  // calls this.
  if (n == 3) {
    pOut->push_back({0, 1, 2});
    return true;
  }
  // A basis (u, w) of the plane with u x w along the area vector: the polygon turns
  // counter-clockwise in it.
  const double len = std::sqrt(Dot(area, area));
  const Vec3 nrm{area[0] / len, area[1] / len, area[2] / len};
  // Picks an axis well away from the normal, so the cross product below has a usable length: if
  // the normal's x is 0.6 or more, its y is at most 0.8 and the y axis can't be parallel to it.
  const Vec3 a = std::fabs(nrm[0]) < 0.6 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  Vec3 u = Cross(a, nrm);
  const double lu = std::sqrt(Dot(u, u));
  u = {u[0] / lu, u[1] / lu, u[2] / lu};
  const Vec3 w = Cross(nrm, u);
  std::vector<std::array<double, 2>> q(n);
  for (size_t i = 0; i < n; ++i) q[i] = {Dot(p[i], u), Dot(p[i], w)};
  // Tests each pair of edges that share no corner. Starting at i + 2 skips the next edge, which
  // meets edge i at its end.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
      if (Cross2(q[i].data(), q[(i + 1) % n].data(), q[j].data(), q[(j + 1) % n].data())) return false;
    }
  // Area scale for the tests below: a turn smaller than this is taken as none.
  const double eps = len * 1e-9;
  // Holds the corners not cut off yet, as indices into p in their first order. Triangles are
  // pushed with these indices, so the caller can look up its own data per corner.
  std::vector<size_t> ring(n);
  for (size_t i = 0; i < n; ++i) ring[i] = i;
  auto turn = [&](size_t a0, size_t b0, size_t c0) {
    return (q[b0][0] - q[a0][0]) * (q[c0][1] - q[a0][1]) - (q[b0][1] - q[a0][1]) * (q[c0][0] - q[a0][0]);
  };
  // Each pass removes one corner, so the loop ends. For a convex square the first ear is at k = 0:
  // it gives {3, 0, 1}, leaves the ring 1, 2, 3, and the last step adds {1, 2, 3}.
  while (ring.size() > 3) {
    const size_t m = ring.size();
    size_t cut = kNone;
    bool bEar = false;
    for (size_t k = 0; k < m && cut == kNone; ++k) {
      const size_t i0 = ring[(k + m - 1) % m], i1 = ring[k], i2 = ring[(k + 1) % m];
      const double t = turn(i0, i1, i2);
      // The polygon runs counter-clockwise in (u, w), so a turn that is not clearly positive is a
      // straight or inward corner and can't be an ear.
      if (t <= eps) continue;
      bool bInside = false;
      for (size_t r = 0; r < m && !bInside; ++r) {
        const size_t j = ring[r];
        if (j == i0 || j == i1 || j == i2) continue;
        // Another corner at the same place as one of the ear's own, as when an outline runs along
        // a bridge to a hole and back, would count as inside and block the ear.
        if (q[j] == q[i0] || q[j] == q[i1] || q[j] == q[i2]) continue;
        // Points on the triangle's border count as inside too, so no ear is cut along an edge that
        // touches another corner.
        bInside = turn(i0, i1, j) >= 0 && turn(i1, i2, j) >= 0 && turn(i2, i0, j) >= 0;
      }
      if (!bInside) cut = k, bEar = true;
    }
    // No ear: a corner on a straight run (no area) goes without a triangle.
    for (size_t k = 0; k < m && cut == kNone; ++k)
      if (std::fabs(turn(ring[(k + m - 1) % m], ring[k], ring[(k + 1) % m])) <= eps) cut = k;
    if (cut == kNone) cut = 0, bEar = true;  // numerically torn: cut anyway, keeping the turn
    if (bEar) pOut->push_back({ring[(cut + m - 1) % m], ring[cut], ring[(cut + 1) % m]});
    ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  // The last three corners may lie on one line; they then add nothing, so a polygon of n corners
  // gives at most n - 2 triangles.
  if (turn(ring[0], ring[1], ring[2]) > eps) pOut->push_back({ring[0], ring[1], ring[2]});
  return true;
}

}  // namespace

bool ParseObj(const std::string& name, const std::string& text, ObjMesh* pOut, std::string* pError) {
  *pOut = ObjMesh{};
  if (text.size() > kMaxObjBytes) {
    *pError = name + ": larger than " + std::to_string(kMaxObjBytes) + " bytes";
    return false;
  }
  int nLine = 0;
  // Reads nLine when it is called, so nLine must already hold the line to blame. It also resets
  // the mesh, which means a caller never sees a half-built one after a failure.
  auto fail = [&](const std::string& why) {
    *pError = name + ":" + std::to_string(nLine) + ": " + why;
    *pOut = ObjMesh{};
    return false;
  };
  if (text.find('\0') != std::string::npos) {
    // Line numbers are 1-based: the newlines before the NUL byte, plus one.
    nLine = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(text.find('\0')), '\n'));
    return fail("a NUL byte");
  }
  // The statements, continued lines joined.
  std::vector<Statement> statements;
  {
    std::istringstream in(text);
    std::string line, joined;
    int nFirst = 0;
    auto take = [&]() {
      std::istringstream w(joined);
      Statement s{nFirst, {}, {}};
      joined.clear();
      if (!(w >> s.key) || s.key[0] == '#') return;
      for (std::string a; w >> a;) {
        // Only a field that begins with '#' starts a comment; a '#' inside a word stays part of
        // that word.
        if (a[0] == '#') break;
        s.args.push_back(std::move(a));
      }
      statements.push_back(std::move(s));
    };
    for (int n = 1; std::getline(in, line); ++n) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // An empty buffer means a new statement starts here. Later lines of the same statement keep
      // the first line's number for messages.
      if (joined.empty()) nFirst = n;
      const bool bGoesOn = !line.empty() && line.back() == '\\';
      // The space keeps the last word of this line apart from the first of the next: "f 1 2\"
      // followed by "3" becomes "f 1 2 3". Joining comes before comments are cut, so a comment
      // ending in a backslash takes the next line with it.
      if (bGoesOn) line.back() = ' ';
      joined += line;
      if (!bGoesOn) take();
    }
    // Covers text that ends in a continued line. When nothing is pending, the buffer is empty and
    // no statement is added.
    take();
  }
  // Every statement checked with its line; the reader then takes the checked statements alone,
  // one a line, so what it reads is what was checked.
  std::vector<std::array<float, 3>> positions, normals;
  std::vector<std::array<float, 2>> uvs;
  std::vector<int> positionLines, normalLines, uvLines;
  std::vector<FaceLine> faces;
  struct PointLine {
    std::string name;
    size_t nAt;
    int nLine;
  };
  std::vector<PointLine> points;
  // These carry over from one statement to the next. Faces before the first usemtl get the
  // material "default".
  std::string group, material = "default", forReader;
  for (const Statement& s : statements) {
    nLine = s.nLine;
    const std::string& key = s.key;
    const std::vector<std::string>& args = s.args;
    auto numbers = [&](size_t nFrom, size_t nTo, float* pOut) -> bool {
      if (args.size() < nFrom || args.size() > nTo) return false;
      for (size_t k = 0; k < args.size(); ++k) {
        float f = 0.0f;
        if (!Float(args[k], &f)) return false;
        // Fields past the third are checked as numbers but not stored.
        if (k < 3) pOut[k] = f;
      }
      return true;
    };
    auto badNumber = [&]() -> std::string {
      // Runs only after numbers has failed. An empty result means that each field is a number, so
      // the count was wrong and the caller words its message for that.
      for (const std::string& a : args) {
        float f;
        if (!Float(a, &f)) return "'" + a + "' is not a finite number below 1e6";
      }
      return {};
    };
    if (key == "v" || key == "vn") {
      std::array<float, 3> v{};
      // A position may carry a weight or a colour after it.
      const bool bPosition = key == "v";
      // Three fields are a plain position, four add a weight and six a colour. Five fit none of
      // these and are refused.
      if (!numbers(3, bPosition ? 6 : 3, v.data()) || (bPosition && args.size() == 5)) {
        const std::string why = badNumber();
        return fail(!why.empty() ? why : "want '" + key + " x y z'");
      }
      // Such a normal has no direction and could not be brought to unit length later.
      if (!bPosition && v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f) return fail("a normal of length 0");
      (bPosition ? positions : normals).push_back(v);
      (bPosition ? positionLines : normalLines).push_back(nLine);
    } else if (key == "vt") {
      float v[3] = {0, 0, 0};
      if (!numbers(1, 3, v)) {
        const std::string why = badNumber();
        return fail(!why.empty() ? why : "want 'vt u [v [w]]'");
      }
      uvs.push_back({v[0], v[1]});
      uvLines.push_back(nLine);
    } else if (key == "g" || key == "o") {
      group = args.empty() ? std::string() : args[0];
    } else if (key == "usemtl") {
      if (args.size() != 1) return fail("want 'usemtl NAME'");
      material = args[0];
      // Not passed on to the reader: each face keeps its own material name in FaceLine, so the
      // reader has no need to know of materials.
      continue;
    } else if (key == "p") {
      // The prefix has 6 characters, so a group of exactly that size has an empty name after it. A
      // preceding 'o' sets the group just as 'g' does.
      if (group.rfind("point_", 0) != 0 || group.size() == 6) return fail("a point belongs to a group 'point_NAME'");
      if (args.size() != 1) return fail("a named point is one vertex");
      size_t at;
      // Looks only at the vertices read so far, as faces do below: an index to a later vertex is
      // refused, and -1 means the latest one above this line.
      if (!Index(args[0], positions.size(), &at)) return fail("point index " + args[0] + " is past the vertex list");
      const std::string point = group.substr(6);
      for (const PointLine& p : points)
        if (p.name == point) return fail("the point '" + point + "' is named twice");
      points.push_back({point, at, nLine});
      continue;
    } else if (key == "f") {
      if (args.size() < 3) return fail("a face has at least three corners");
      if (args.size() > kMaxFaceCorners) return fail("a face has at most 64 corners");
      FaceLine face{nLine, material, {}};
      for (const std::string& c : args) {
        // For "7/2/5" the slashes are at 1 and 3, giving "7", "2" and "5". For "7//5" the middle
        // part is empty, which is allowed; for "7" both are npos and only the position is given.
        const size_t s1 = c.find('/'), s2 = s1 == std::string::npos ? s1 : c.find('/', s1 + 1);
        if (s2 != std::string::npos && c.find('/', s2 + 1) != std::string::npos) return fail("'" + c + "' is not a face corner");
        const std::string sp = c.substr(0, s1);
        const std::string st = s1 == std::string::npos ? "" : c.substr(s1 + 1, s2 == std::string::npos ? s2 : s2 - s1 - 1);
        const std::string sn = s2 == std::string::npos ? "" : c.substr(s2 + 1);
        std::array<size_t, 3> k{kNone, kNone, kNone};
        if (!Index(sp, positions.size(), &k[0])) return fail("face index " + sp + " is past the vertex list");
        // A single slash with nothing after it ("7/") is refused, while an empty part between two
        // slashes just leaves kNone.
        if ((s1 != std::string::npos && s2 == std::string::npos && st.empty()) ||
            (!st.empty() && !Index(st, uvs.size(), &k[1])))
          return fail("texture coordinate index " + st + " is past its list");
        // A second slash promises a normal, so "7/2/" is refused.
        if ((s2 != std::string::npos && sn.empty()) || (!sn.empty() && !Index(sn, normals.size(), &k[2])))
          return fail("normal index " + sn + " is past its list");
        face.corners.push_back(k);
      }
      faces.push_back(std::move(face));
    } else if (key == "s") {
      // At most nine digits, so the group number fits in 32 bits.
      if (args.size() != 1 || (args[0] != "off" && args[0].find_first_not_of("0123456789") != std::string::npos) ||
          args[0].size() > 9)
        return fail("want 's GROUP' (a number or 'off')");
    } else if (key == "mtllib" || key == "l") {
      // Materials are named by the model's description; lines draw nothing.
      continue;
    } else {
      return fail("unknown element '" + key + "'");
    }
    // Fields are written back just as they stood, negative indices included. The reader resolves
    // those by itself, and the comparison below shows whether it came to the same corners.
    forReader += key;
    for (const std::string& a : args) forReader += " " + a;
    forReader += "\n";
  }
  nLine = 0;
  auto failAt = [&](int n, const std::string& why) {
    nLine = n;
    return fail(why);
  };
  if (faces.empty()) {
    *pError = name + ": no face";
    return false;
  }

  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warn, err;
  std::istringstream readerIn(forReader);
  // Triangulation is off, so faces keep all their corners: they can be compared one to one with
  // the checked faces, and EarClip does the cutting.
  if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &readerIn, nullptr, false, false)) {
    *pError = name + ": " + (err.empty() ? std::string("the OBJ reader refused it") : err.substr(0, err.find('\n')));
    *pOut = ObjMesh{};
    return false;
  }
  // The reader's values and indices are the checked ones.
  if (attrib.vertices.size() != 3 * positions.size() || attrib.normals.size() != 3 * normals.size() ||
      attrib.texcoords.size() != 2 * uvs.size()) {
    *pError = name + ": the OBJ reader read other vertex lists than the text holds";
    *pOut = ObjMesh{};
    return false;
  }
  // The tolerance is 1e-5 up to size 1 and grows with the value beyond it: at 200 it is 0.002. Two
  // decimal parsers may differ in the last bits, so exact equality would be too strict.
  auto same = [](float a, float b) { return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(b)); };
  for (size_t i = 0; i < positions.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      if (!same(attrib.vertices[3 * i + k], positions[i][k])) return failAt(positionLines[i], "the OBJ reader read another value");
      // From here on the reader's value is the one in use; ours served to check it.
      positions[i][k] = attrib.vertices[3 * i + k];
    }
  for (size_t i = 0; i < normals.size(); ++i)
    for (int k = 0; k < 3; ++k)
      if (!same(attrib.normals[3 * i + k], normals[i][k])) return failAt(normalLines[i], "the OBJ reader read another value");
      else normals[i][k] = attrib.normals[3 * i + k];
  for (size_t i = 0; i < uvs.size(); ++i)
    for (int k = 0; k < 2; ++k)
      if (!same(attrib.texcoords[2 * i + k], uvs[i][k])) return failAt(uvLines[i], "the OBJ reader read another value");
      else uvs[i][k] = attrib.texcoords[2 * i + k];
  // The faces in the text's order, with their smoothing groups.
  std::vector<uint32_t> smoothing;
  {
    // Counts faces across all shapes, since the reader splits them by group while the checked list
    // is flat.
    size_t f = 0;
    for (const tinyobj::shape_t& shape : shapes) {
      const tinyobj::mesh_t& m = shape.mesh;
      // Stopping here leaves the remaining faces uncounted, and the count check after the loop
      // reports the difference.
      if (m.smoothing_group_ids.size() != m.num_face_vertices.size()) break;
      size_t at = 0;
      for (size_t i = 0; i < m.num_face_vertices.size(); ++i, ++f) {
        const size_t n = m.num_face_vertices[i];
        if (f >= faces.size() || n != faces[f].corners.size() || at + n > m.indices.size())
          return failAt(f < faces.size() ? faces[f].nLine : 0, "the OBJ reader read another face");
        for (size_t c = 0; c < n; ++c) {
          const tinyobj::index_t& x = m.indices[at + c];
          const std::array<size_t, 3>& k = faces[f].corners[c];
          // The reader marks an index that was not given with a negative number; this maps it to
          // kNone so that both sides compare alike.
          auto index = [](int i) { return i < 0 ? kNone : static_cast<size_t>(i); };
          if (index(x.vertex_index) != k[0] || index(x.texcoord_index) != k[1] || index(x.normal_index) != k[2])
            return failAt(faces[f].nLine, "the OBJ reader read another face");
        }
        at += n;
        smoothing.push_back(m.smoothing_group_ids[i]);
      }
    }
    if (smoothing.size() != faces.size()) {
      *pError = name + ": the OBJ reader read " + std::to_string(smoothing.size()) + " faces of " +
                std::to_string(faces.size());
      *pOut = ObjMesh{};
      return false;
    }
  }
  for (const PointLine& p : points)
    pOut->points[p.name] = {positions[p.nAt][0], positions[p.nAt][1], positions[p.nAt][2]};

  // Each face: repeated corners dropped, its area vector (twice its area along its normal), then
  // its triangles. A face of no area covers nothing and is left out.
  auto pos = [&](size_t i) { return Vec3{positions[i][0], positions[i][1], positions[i][2]}; };
  std::vector<Vec3> faceArea(faces.size());
  std::vector<bool> faceKept(faces.size(), false);
  // Filled for all faces before any vertex is built, because a smoothed normal needs the sum over
  // each face of its group around that position.
  std::map<std::pair<uint32_t, size_t>, Vec3> smoothSums;  // (group, position): the faces' areas
  for (size_t f = 0; f < faces.size(); ++f) {
    auto& c = faces[f].corners;
    for (size_t i = 0; i < c.size() && c.size() > 1;) {
      // Compares with the next corner around the ring, so a last corner equal to the first goes
      // too. i stays put after an erase, as the next corner has moved into its place; runs such as
      // A A A shrink to one A.
      if (c[i][0] == c[(i + 1) % c.size()][0]) c.erase(c.begin() + static_cast<std::ptrdiff_t>(i));
      else ++i;
    }
    if (c.size() < 3) continue;
    Vec3 area{0, 0, 0};
    for (size_t i = 0; i < c.size(); ++i) {
      const Vec3 a = pos(c[i][0]), b = pos(c[(i + 1) % c.size()][0]);
      // Cross products of neighbouring corners, summed around the ring, give the area vector
      // wherever the face lies. For the unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) the sum is
      // (0,0,2), twice its area of 1.
      const Vec3 x = Cross(a, b);
      for (int k = 0; k < 3; ++k) area[k] += x[k];
    }
    double maxSide = 0;
    for (size_t i = 0; i < c.size(); ++i) {
      const Vec3 d = Sub(pos(c[i][0]), pos(c[(i + 1) % c.size()][0]));
      maxSide = std::max(maxSide, Dot(d, d));
    }
    // maxSide is already a squared length, so the test is relative: the area must exceed a 1e-9
    // part of the longest side squared. Tiny faces are thus kept as long as they are not slivers.
    if (Dot(area, area) <= maxSide * maxSide * 1e-18) continue;
    faceArea[f] = area;
    faceKept[f] = true;
    if (smoothing[f] != 0)
      for (const auto& k : c)
        if (k[2] == kNone) {
          // The area vector is added without scaling, so larger faces pull the shared normal more.
          // Corners with a given normal don't take part.
          Vec3& sum = smoothSums[{smoothing[f], k[0]}];
          for (int a = 0; a < 3; ++a) sum[a] += area[a];
        }
  }
  auto unit = [](const Vec3& v, const Vec3& fallback) {
    double l = std::sqrt(Dot(v, v));
    // Area vectors of faces turned opposite ways can cancel to zero. The fallback is the face's
    // own area vector, which is not zero for a kept face, so the division holds.
    const Vec3& u = l > 0 ? v : fallback;
    l = std::sqrt(Dot(u, u));
    return std::array<float, 3>{static_cast<float>(u[0] / l), static_cast<float>(u[1] / l), static_cast<float>(u[2] / l)};
  };
  // A vertex is its position, its coordinate and where its normal comes from: a given normal, a
  // smoothing group or its own face.
  struct Key {
    // nKind is 0 for a given normal, 1 for a smoothing group and 2 for the face itself, and n is
    // the number within that kind. Without nKind, normal 3, group 3 and face 3 would be taken for
    // the same source.
    size_t p, t, nKind, n;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    // Unsigned products may wrap, also for kNone. Collisions only cost time, as operator==
    // decides.
    size_t operator()(const Key& k) const { return k.p * 1000003u ^ k.t * 10007u ^ k.nKind * 101u ^ k.n; }
  };
  std::unordered_map<Key, uint32_t, KeyHash> seen;
  for (size_t f = 0; f < faces.size(); ++f) {
    if (!faceKept[f]) continue;
    const FaceLine& face = faces[f];
    std::vector<Vec3> corners;
    for (const auto& k : face.corners) corners.push_back(pos(k[0]));
    std::vector<std::array<size_t, 3>> triangles;
    if (!EarClip(corners, faceArea[f], &triangles)) return failAt(face.nLine, "the face crosses itself");
    // Looked up anew for each face, since a push_back may move the submeshes and leave an older
    // pointer dangling. Submeshes stand in the order in which kept faces first use their
    // materials.
    ObjSubmesh* pCurrent = nullptr;
    for (ObjSubmesh& s : pOut->submeshes)
      if (s.material == face.material) pCurrent = &s;
    if (!pCurrent) {
      if (pOut->submeshes.size() >= kMaxObjSubmeshes)
        return failAt(face.nLine, "more than " + std::to_string(kMaxObjSubmeshes) + " materials");
      pOut->submeshes.push_back(ObjSubmesh{face.material, {}});
      pCurrent = &pOut->submeshes.back();
    }
    std::vector<uint32_t> ids;
    for (const auto& k : face.corners) {
      Key key{k[0], k[1], 0, k[2]};
      // Without a smoothing group the face index is part of the key, so flat faces share no vertex
      // with their neighbours and keep hard edges.
      if (k[2] == kNone) key = smoothing[f] ? Key{k[0], k[1], 1, smoothing[f]} : Key{k[0], k[1], 2, f};
      auto it = seen.find(key);
      if (it == seen.end()) {
        if (pOut->vertices.size() >= kMaxObjVertices)
          return failAt(face.nLine, "more than " + std::to_string(kMaxObjVertices) + " distinct vertices");
        ObjVertex v{};
        for (int a = 0; a < 3; ++a) v.afPosition[a] = positions[k[0]][a];
        std::array<float, 3> n;
        if (key.nKind == 0) n = unit(Vec3{normals[k[2]][0], normals[k[2]][1], normals[k[2]][2]}, faceArea[f]);
        else if (key.nKind == 1) n = unit(smoothSums[{smoothing[f], k[0]}], faceArea[f]);
        else n = unit(faceArea[f], faceArea[f]);
        for (int a = 0; a < 3; ++a) v.afNormal[a] = n[a];
        // OBJ counts v up from the image's lower edge; the image's first row is its top.
        if (k[1] != kNone) v.afUv[0] = uvs[k[1]][0], v.afUv[1] = 1.0f - uvs[k[1]][1];
        it = seen.emplace(key, static_cast<uint32_t>(pOut->vertices.size())).first;
        pOut->vertices.push_back(v);
      }
      ids.push_back(it->second);
    }
    // The triangles hold corner numbers of this face; ids maps them to mesh vertices. Two corners
    // of one face can lead to the same vertex, and a triangle using it twice would be empty.
    for (const auto& t : triangles)
      if (ids[t[0]] != ids[t[1]] && ids[t[1]] != ids[t[2]] && ids[t[0]] != ids[t[2]])
        pCurrent->triangles.insert(pCurrent->triangles.end(), {ids[t[0]], ids[t[1]], ids[t[2]]});
  }
  // A submesh is added before its face's triangles are known, so one can end up with none.
  std::erase_if(pOut->submeshes, [](const ObjSubmesh& m) { return m.triangles.empty(); });
  if (pOut->submeshes.empty()) {
    *pError = name + ": no face";
    *pOut = ObjMesh{};
    return false;
  }
  return true;
}

bool WriteMeshImage(const ObjMesh& mesh, const std::string& modelName, uint32_t uShaderId,
                    const std::map<std::string, uint32_t>& textureIds, std::vector<uint8_t>* pOut,
                    std::string* pError) {
  // The checks come before *pOut is touched, so a refused mesh leaves the caller's buffer as it
  // was.
  const size_t nSub = mesh.submeshes.size();
  if (nSub == 0 || nSub > kMaxObjSubmeshes || modelName.size() > 63) {
    *pError = modelName + ": no submesh or a name past 63 bytes";
    return false;
  }
  // Per submesh: its own vertices (indices local to them) and its strip.
  struct SubmeshStrip {
    std::vector<uint32_t> vertices;  // into mesh.vertices
    std::vector<uint16_t> strip;
  };
  std::vector<SubmeshStrip> parts(nSub);
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (size_t s = 0; s < nSub; ++s) {
    SubmeshStrip& p = parts[s];
    std::unordered_map<uint32_t, uint16_t> local;
    for (uint32_t v : mesh.submeshes[s].triangles) {
      if (v >= mesh.vertices.size()) {
        *pError = modelName + ": a triangle names a vertex past the list";
        return false;
      }
      // Vertices get local numbers in order of first use. The cast could wrap past 65535, but the
      // size check further down refuses such a submesh before anything is written.
      if (!local.count(v)) {
        local[v] = static_cast<uint16_t>(p.vertices.size());
        p.vertices.push_back(v);
      }
    }
    // Triangles as one strip: each starts at an even place (its winding kept), joined by
    // repeated indices (empty triangles).
    const auto& t = mesh.submeshes[s].triangles;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      const uint16_t a = local[t[i]], b = local[t[i + 1]], c = local[t[i + 2]];
      if (!p.strip.empty()) {
        // After triangle a b c, a triangle d e f goes on as c d d d e f: the windows between the
        // two each repeat an index and draw nothing, and d lands at place 6, which is even. N
        // triangles thus take 6N - 3 indices, so 10923 of them just reach the limit of 65535.
        p.strip.push_back(p.strip.back());
        p.strip.push_back(a);
        if (p.strip.size() % 2 == 1) p.strip.push_back(a);
      }
      p.strip.insert(p.strip.end(), {a, b, c});
    }
    if (p.strip.size() > 65535 || p.vertices.size() > 65535) {
      *pError = modelName + ": the material '" + mesh.submeshes[s].material + "' passes 65535 strip indices";
      return false;
    }
    for (uint32_t v : p.vertices)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], mesh.vertices[v].afPosition[k]);
        hi[k] = std::max(hi[k], mesh.vertices[v].afPosition[k]);
      }
  }
  float c[3], r = 0.0f;
  for (int k = 0; k < 3; ++k) c[k] = (lo[k] + hi[k]) * 0.5f;
  // The sphere is centred on the box around the drawn vertices, but its radius reaches to the
  // farthest vertex of the whole mesh.
  for (const ObjVertex& v : mesh.vertices) {
    float d = 0.0f;
    for (int k = 0; k < 3; ++k) d += (v.afPosition[k] - c[k]) * (v.afPosition[k] - c[k]);
    r = std::max(r, std::sqrt(d));
  }
  // Layout: header, group, submeshes, materials, then the index, vertex and name sections.
  const size_t nSubmeshes = kHeader + kGroup;
  size_t nAt = nSubmeshes + kSubmesh * nSub;
  std::vector<size_t> materialAt(nSub);
  // Whatever follows a material inside the descriptor block is its property chain, so every
  // material but the last ends in a chain of one nameless property (which sets nothing).
  for (size_t s = 0; s < nSub; ++s) {
    materialAt[s] = nAt;
    // The texture reference takes space only if the material's name is in textureIds. The write
    // loop below makes the same choice, and the two must agree or the offsets shift.
    nAt += kMaterial + (textureIds.count(mesh.submeshes[s].material) ? kTextureRef : 0);
    if (s + 1 < nSub) nAt += kProperty;
  }
  const size_t nDescriptorEnd = nAt;
  std::vector<size_t> indexAt(nSub), vertexAt(nSub);
  size_t nIndexBytes = 0, nVertexBytes = 0;
  for (size_t s = 0; s < nSub; ++s) {
    indexAt[s] = nIndexBytes;
    // Rounds up to a multiple of 4 so that the next submesh's indices start aligned: 3 indices
    // take 6 bytes and get 8.
    nIndexBytes += (parts[s].strip.size() * 2 + 3) & ~size_t{3};
    vertexAt[s] = nVertexBytes;
    nVertexBytes += parts[s].vertices.size() * kStride;
  }
  // The leading zero byte puts the model's name at offset 1 of this section, the number stored in
  // the group record below.
  const std::string names = std::string(1, '\0') + modelName + std::string(1, '\0');
  const size_t nIndex = nDescriptorEnd, nVertex = nIndex + nIndexBytes, nNames = nVertex + nVertexBytes;
  Bytes& b = *pOut;
  // Zero-filled first, so fields not written below, and the padding between index runs, are 0.
  b.assign(nNames + names.size(), 0);
  std::memcpy(b.data(), "QDXR", 4);
  Put32(b, 4, static_cast<uint32_t>(b.size()));
  b[8] = 2;
  Put16(b, 10, 1);
  Put16(b, 14, 0);  // bones 0 to 0: the skeleton's one node
  // Counts the descriptors without the header. One submesh with a texture ends at 48 + 48 + 48 +
  // 32 + 24 = 200, so 152 is stored.
  Put32(b, 16, static_cast<uint32_t>(nDescriptorEnd - kHeader));
  Put32(b, 20, static_cast<uint32_t>(nIndexBytes));
  Put32(b, 24, static_cast<uint32_t>(nVertexBytes));
  // The same bounding sphere goes into the header and at the start of the group record: centre
  // first, then radius.
  for (size_t at : {size_t{32}, kHeader}) {
    for (int k = 0; k < 3; ++k) PutF(b, at + 4 * k, c[k]);
    PutF(b, at + 12, r);
  }
  Put32(b, kHeader + 32, 1);       // the model's name
  Put16(b, kHeader + 38, 0x0008);  // on its bone
  Put16(b, kHeader + 42, static_cast<uint32_t>(nSub));
  Put32(b, kHeader + 44, static_cast<uint32_t>(nSubmeshes));
  for (size_t s = 0; s < nSub; ++s) {
    const SubmeshStrip& p = parts[s];
    const size_t m = nSubmeshes + kSubmesh * s;
    // Index and vertex offsets count from the start of their own sections, while the material
    // offset counts from the start of the image.
    Put32(b, m, static_cast<uint32_t>(indexAt[s]));
    Put32(b, m + 4, static_cast<uint32_t>(vertexAt[s]));
    Put16(b, m + 12, static_cast<uint32_t>(p.vertices.size()));
    b[m + 14] = kLayout;
    b[m + 15] = kAttribute;
    Put32(b, m + 16, static_cast<uint32_t>(materialAt[s]));
    Put16(b, m + 32, static_cast<uint32_t>(p.strip.size()));
    Put16(b, m + 34, 0x0002);
    Put32(b, m + 44, 0xFFFFFFFFu);  // no skinned output
    Put32(b, materialAt[s], uShaderId);
    auto tex = textureIds.find(mesh.submeshes[s].material);
    if (tex != textureIds.end()) {
      Put16(b, materialAt[s] + 10, 1);
      Put32(b, materialAt[s] + kMaterial, tex->second);
    }
    // Falls in the space reserved for the property in the layout pass: right after the material,
    // or after its texture reference if there is one.
    if (s + 1 < nSub) b[materialAt[s] + kMaterial + (tex != textureIds.end() ? kTextureRef : 0) + 9] = 4;
    std::memcpy(&b[nIndex + indexAt[s]], p.strip.data(), p.strip.size() * 2);
    for (size_t i = 0; i < p.vertices.size(); ++i) {
      const ObjVertex& v = mesh.vertices[p.vertices[i]];
      const size_t at = nVertex + vertexAt[s] + kStride * i;
      for (int k = 0; k < 3; ++k) PutF(b, at + 4 * k, v.afPosition[k]);
      // Three halves fill bytes 12 to 17. The fourth stays 0, and the coordinate starts at 20.
      for (int k = 0; k < 3; ++k) Put16(b, at + 12 + 2 * k, Half(v.afNormal[k]));
      PutF(b, at + 20, v.afUv[0]);
      PutF(b, at + 24, v.afUv[1]);
    }
  }
  std::memcpy(&b[nNames], names.data(), names.size());
  return true;
}

// Gives one list per submesh with three full vertices for each triangle, so shared vertices are
// repeated. Normals come back with the precision of a half, and material names are not returned.
bool ReadMeshImage(const std::vector<uint8_t>& b, std::vector<std::vector<ObjVertex>>* pOut, std::string* pError) {
  pOut->clear();
  auto fail = [&](const char* why) {
    *pError = why;
    pOut->clear();
    return false;
  };
  // The size test comes first: the header and group fields read below lie at fixed places and need
  // these bytes to exist.
  if (b.size() < kHeader + kGroup || std::memcmp(b.data(), "QDXR", 4) != 0 || Get32(b, 4) != b.size())
    return fail("not a whole mesh image");
  const size_t nDesc = kHeader + Get32(b, 16), nIndex = nDesc, nVertex = nIndex + Get32(b, 20);
  if (nDesc > b.size() || nVertex > b.size() || nVertex + Get32(b, 24) > b.size()) return fail("sections past the image");
  const uint32_t nSub = Get16(b, kHeader + 42), nTable = Get32(b, kHeader + 44);
  // Once the whole table is known to end before nDesc, each field of a submesh record can be read
  // without its own check.
  if (nTable + size_t{nSub} * kSubmesh > nDesc) return fail("submeshes past the descriptors");
  for (uint32_t s = 0; s < nSub; ++s) {
    const size_t m = nTable + kSubmesh * s;
    if (b[m + 14] != kLayout || b[m + 15] != kAttribute) return fail("a vertex layout the importer does not write");
    const size_t i0 = nIndex + Get32(b, m), v0 = nVertex + Get32(b, m + 4);
    const uint32_t nVerts = Get16(b, m + 12), nIdx = Get16(b, m + 32);
    // Bounds the strip and the vertices against their sections, so the loop below only has to
    // check each index against nVerts.
    if (i0 + 2 * size_t{nIdx} > nVertex || v0 + kStride * nVerts > nVertex + Get32(b, 24))
      return fail("a submesh past its sections");
    std::vector<ObjVertex> corners;
    // Slides a window of three over the strip. Writing k + 2 < nIdx instead of subtracting 2 keeps
    // an unsigned count below 2 from wrapping.
    for (uint32_t k = 0; k + 2 < nIdx; ++k) {
      const uint32_t a = Get16(b, i0 + 2 * k), c1 = Get16(b, i0 + 2 * k + 2), c2 = Get16(b, i0 + 2 * k + 4);
      // Windows with a repeated index are the joins between triangles. They must be skipped before
      // the parity test, as joins fall on odd places too.
      if (a == c1 || c1 == c2 || a == c2) continue;
      // Every second window of a strip has its winding reversed. The writer starts triangles at
      // even places only, so the corners can be taken in stored order.
      if (k % 2) return fail("a triangle at an odd place of the strip (its winding turned)");
      for (uint32_t at : {a, c1, c2}) {
        if (at >= nVerts) return fail("a strip index past the submesh's vertices");
        ObjVertex v{};
        const size_t p = v0 + kStride * at;
        for (int q = 0; q < 3; ++q) v.afPosition[q] = GetF(b, p + 4 * q);
        for (int q = 0; q < 3; ++q) v.afNormal[q] = FromHalf(Get16(b, p + 12 + 2 * q));
        v.afUv[0] = GetF(b, p + 20);
        v.afUv[1] = GetF(b, p + 24);
        corners.push_back(v);
      }
    }
    pOut->push_back(std::move(corners));
  }
  return true;
}

}  // namespace assets
