/*
 * Checks, patches and evaluates key-framed motion data in place, inside the loaded block. Prepare
 * tests the counts, offsets and key ranges once, and evaluation then follows those offsets largely
 * without further tests, so Prepare has to come first. Evaluation wraps the time, picks a segment
 * and a pair of keys, decodes and blends them, and writes to a node pose or a float array. Pose
 * tracks go to the node number held in their descriptor, which BindTracks sets or keeps. Flags,
 * length, bind serial and bound nodes are stored in the clip itself, so all users of a clip share
 * them.
 */
#include "engine/motion/MotionSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/math/Locator.h"
#include "engine/motion/LocalTransform.h"
#include "engine/motion/MotionTrack.h"

using zylib::Vector4;

namespace ORV {

namespace {

constexpr size_t kSetHeader = 32;
constexpr size_t kClipHeader = 64;
// Marks a track without a node; pose evaluation skips it, and so does the half conversion.
constexpr uint16_t kUnbound = 0xFFFF;

uint8_t* B(MotionClip* p) { return reinterpret_cast<uint8_t*>(p); }
const uint8_t* B(const MotionClip* p) { return reinterpret_cast<const uint8_t*>(p); }

// The readers copy bytes because offsets in the data need not be aligned for the type.
uint32_t R32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint16_t R16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
float RF(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

// Relies on the rotation kinds being contiguous in the enumeration.
bool IsRotationKind(uint8_t k) { return k >= TrackEulerXYZ && k <= TrackQuatHalf4; }

// The clip's header fields and tables.
struct Clip {
  const uint8_t* p;
  // C constant tracks come first in the descriptor table, then A animated ones. Bn counts the key
  // blocks, and stride is the distance in bytes between descriptors.
  uint32_t C, A, Bn, stride;

  // Byte 52 gives the descriptor size in units of 16 bytes, with 0 taken as 1: 0 gives 16, 3 gives
  // 48.
  explicit Clip(const uint8_t* clip)
      : p(clip), C(R16(clip + 18)), A(R16(clip + 20)), Bn(R16(clip + 22)), stride(clip[52] ? clip[52] * 16u : 16u) {}
  const uint8_t* Desc(uint32_t i) const { return p + R32(p + 24) + size_t{stride} * i; }
  const uint8_t* Block(uint32_t b) const { return p + R32(p + R32(p + 32) + 8 * b + 4); }
  // Segment n is counted without the constant block, so its keys are in block FirstSegment() + n.
  uint16_t SegmentStart(uint32_t n) const { return R16(p + R32(p + 28) + 2 * n); }
  // When there are constant tracks, block 0 holds their keys and the animated segments start at
  // block 1.
  uint32_t FirstSegment() const { return C > 0 ? 1 : 0; }
};

// A track entry of a key block.
struct Entry {
  // A block starts with an 8-byte header, followed by 8 bytes per track. The offsets in both count
  // from the start of the block, not of the clip.
  const uint8_t* block;
  uint32_t i;
  uint16_t Keys() const { return R16(block + 8 + 8 * i); }
  uint16_t FirstSlot() const { return R16(block + 10 + 8 * i); }
  uint16_t FirstFrame() const { return R16(block + 12 + 8 * i); }
  const uint8_t* Data() const { return block + R16(block + 14 + 8 * i); }
  uint16_t Frame(uint32_t j) const { return R16(block + R16(block + 2) + 2 * (size_t{FirstFrame()} + j)); }
  // Slots are two bits wide, four to a byte, lowest bits first: slot 6 is in byte 1, bits 4 and 5.
  uint32_t Slot(uint32_t s) const { return (block[R16(block + 6) + s / 4] >> (2 * (s % 4))) & 3u; }
};

// Bytes between two consecutive keys of a kind.
size_t KeySize(uint8_t kind, uint32_t strideWords) {
  // The packed kinds ignore the descriptor's stride. Half keys count it in 2-byte words, the rest
  // in 4-byte words.
  switch (kind) {
    case TrackQuatPacked64: return 8;
    case TrackQuatPacked48: return 6;
    case TrackQuatPacked32: return 4;
    case TrackQuatHalf4: return size_t{strideWords} * 2;
    default: return size_t{strideWords} * 4;
  }
}

// Bytes the decoders read from one key.
size_t KeyReadSize(uint8_t kind, uint16_t count) {
  switch (kind) {
    case TrackQuaternion: return 16;
    case TrackQuatPacked64: return 8;
    case TrackQuatPacked48: return 6;
    case TrackQuatPacked32: return 4;
    case TrackQuatHalf4: return 8;
    // Position and Euler decoding reads three floats even if the track has fewer channels, hence
    // at least 12 bytes; a count of 4 needs 16.
    default: return std::max<size_t>(12, size_t{count} * 4);
  }
}

bool Fits(const uint8_t* base, const uint8_t* p, size_t n, size_t limit) {
  // Subtracting instead of adding keeps a huge n from wrapping round: at 90 of 100, an n of 20
  // exceeds the 10 bytes left and fails.
  const size_t at = static_cast<size_t>(p - base);
  return at <= limit && n <= limit - at;
}

// A field of a loaded record that the run time writes: its offset and width.
struct RunTimeField {
  uint16_t at;
  uint8_t size;
};

// Clip header fields written by initialisation, length changes, flag changes and binding nodes.
constexpr RunTimeField kClipFlags{6, 1}, kClipBlank{46, 2}, kClipAddress{48, 4}, kClipLength{56, 2},
    kClipBindSerial{60, 4};
// CheckClip reports these fields as written. A new run-time write to the header must be listed
// here, or an overlap with trusted bytes goes unnoticed.
constexpr RunTimeField kClipRunTime[] = {kClipFlags, kClipBlank, kClipAddress, kClipLength, kClipBindSerial};
// Track descriptor fields: the bound node, and the kind, stride and channel offset that the half
// conversion rewrites on 64-bit packed rotation tracks.
constexpr RunTimeField kDescBound{6, 2}, kDescKind{8, 2}, kDescChannel{12, 2};
// The kind field is missing on purpose: CheckClip files it by the track's kind, as retagged or as
// trusted.
constexpr RunTimeField kDescRunTime[] = {kDescBound, kDescChannel};

uint32_t Load(const uint8_t* rec, RunTimeField f) {
  uint32_t v = 0;
  // Narrow fields land in the first bytes of v, which are its low bytes only on a little-endian
  // machine; Store depends on the same order.
  std::memcpy(&v, rec + f.at, f.size);
  return v;
}
void Store(uint8_t* rec, RunTimeField f, uint32_t v) { std::memcpy(rec + f.at, &v, f.size); }

using Range = std::pair<size_t, size_t>;

// Sorted ranges with the running maximum of their ends, for overlap queries.
class RangeIndex {
 public:
  explicit RangeIndex(std::vector<Range> r) : m_r(std::move(r)) {
    // Empty ranges cover no byte and would otherwise count as overlapping.
    m_r.erase(std::remove_if(m_r.begin(), m_r.end(), [](const Range& x) { return x.first == x.second; }), m_r.end());
    std::sort(m_r.begin(), m_r.end());
    m_ends.resize(m_r.size());
    size_t reach = 0;
    for (size_t i = 0; i < m_r.size(); ++i) m_ends[i] = reach = std::max(reach, m_r[i].second);
  }
  bool Overlaps(const Range& w) const {
    if (w.first == w.second) return false;
    // Ranges exclude their end. Those starting before w ends are candidates, and one overlaps if
    // the furthest end among them lies past w's start. With [0, 40) and [10, 20), a query for [30,
    // 35) is caught by the end 40, which a look at the nearest range alone would miss.
    auto it = std::lower_bound(m_r.begin(), m_r.end(), Range{w.second, 0});
    return it != m_r.begin() && m_ends[static_cast<size_t>(it - m_r.begin()) - 1] > w.first;
  }

 private:
  std::vector<Range> m_r;
  std::vector<size_t> m_ends;
};

// Byte ranges of a set, as offsets from its start: the counts and offsets that evaluation
// trusts, the bytes that initialisation, binding and the half conversion write, and the kind
// bytes that are both trusted and rewritten (each only ever by its own conversion).
struct Ranges {
  std::vector<Range> trusted, written, retagged;

  bool Disjoint() {
    const RangeIndex t(trusted), w(written);
    // Writes may overlap each other; what fails is a write that touches a trusted byte, since it
    // could change a count or offset after it was checked.
    for (const Range& x : written) {
      if (t.Overlaps(x)) return false;
    }
    std::sort(retagged.begin(), retagged.end());
    // Clips that overlap can list the same descriptor twice. Identical ranges collapse into one,
    // so only partial overlaps are refused below.
    retagged.erase(std::unique(retagged.begin(), retagged.end()), retagged.end());
    for (size_t i = 0; i < retagged.size(); ++i) {
      if (t.Overlaps(retagged[i]) || w.Overlaps(retagged[i])) return false;
      if (i > 0 && retagged[i - 1].second > retagged[i].first) return false;
    }
    return true;
  }
};

// Every table, key block and slot array of the clip lies in its first limit bytes.
bool CheckClip(const uint8_t* c, size_t limit, size_t at, Ranges* r) {
  // The header has to fit before Clip reads its fields.
  if (limit < kClipHeader) return false;
  const Clip clip(c);
  const uint32_t tracks = clip.C + clip.A, c0 = clip.FirstSegment();
  if (clip.C > 0 && clip.Bn < 1) return false;
  // Animated tracks need a segment of their own: with constant tracks present as well, Bn must be
  // at least 2.
  if (clip.A > 0 && clip.Bn <= c0) return false;
  // The whole descriptor table has to fit before the loop below reads from it.
  if (R32(c + 24) > limit || size_t{clip.stride} * tracks > limit - R32(c + 24)) return false;
  r->trusted.push_back({at + 16, at + 36});
  r->trusted.push_back({at + 52, at + 53});
  // Only the position is recorded here; the table itself is read after its bounds test further
  // down.
  r->trusted.push_back({at + R32(c + 32), at + R32(c + 32) + size_t{8} * clip.Bn});
  for (const RunTimeField& f : kClipRunTime) r->written.push_back({at + f.at, at + f.at + f.size});
  for (uint32_t i = 0; i < tracks; ++i) {
    const uint8_t* desc = clip.Desc(i);
    const size_t d = at + static_cast<size_t>(desc - c);
    // A 64-bit packed kind may later be rewritten by the half conversion; other kinds stay as they
    // are and count as trusted.
    const Range kind{d + kDescKind.at, d + kDescKind.at + kDescKind.size};
    (desc[8] == TrackQuatPacked64 ? r->retagged : r->trusted).push_back(kind);
    r->trusted.push_back({d + 14, d + 16});
    for (const RunTimeField& f : kDescRunTime) r->written.push_back({d + f.at, d + f.at + f.size});
  }
  if (R32(c + 32) > limit || size_t{8} * clip.Bn > limit - R32(c + 32)) return false;
  // Segment starts are bounds-checked but not recorded as trusted: a changed value could only
  // select another block, and the loop below checks them all.
  if (clip.A > 0 && (R32(c + 28) > limit || size_t{2} * (clip.Bn - c0) > limit - R32(c + 28))) return false;
  for (uint32_t b = 0; b < clip.Bn; ++b) {
    const uint32_t off = R32(c + R32(c + 32) + 8 * b + 4);
    const bool constant = clip.C > 0 && b == 0;
    const uint32_t n = constant ? clip.C : clip.A;
    if (off > limit || 8 + size_t{8} * n > limit - off) return false;
    r->trusted.push_back({at + off, at + off + 8 + size_t{8} * n});
    const uint8_t* block = c + off;
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* d = clip.Desc(constant ? i : clip.C + i);
      const uint8_t kind = d[8];
      const uint16_t count = R16(d + 14);
      if (IsRotationKind(kind) && count > 4) return false;
      const Entry e{block, i};
      // Animated evaluation reads key h and key h + 1 even when the track claims no key or one, so
      // room for two is required.
      const size_t keys = std::max<size_t>(e.Keys(), constant ? 1 : 2);
      // Up to the last key the distance is the key size, and from there on what the decoder reads:
      // three position keys of stride 3 need 2 * 12 + 12 = 36 bytes.
      if (!Fits(c, e.Data(), (keys - 1) * KeySize(kind, d[9]) + KeyReadSize(kind, count), limit)) return false;
      if (kind == TrackQuatPacked64) {  // converted in place
        // The conversion rewrites exactly Keys() keys, so the range uses that count and not the
        // raised minimum.
        const size_t data = at + static_cast<size_t>(e.Data() - c);
        r->written.push_back({data, data + size_t{8} * e.Keys()});
      }
      if (!constant && !Fits(c, block + R16(block + 2), 2 * (size_t{e.FirstFrame()} + keys), limit)) return false;
      // The test covers the byte holding the last slot: first slot 2 with 3 keys uses slots 2 to
      // 4, so (2 + 3 - 1) / 4 + 1 = 2 bytes must fit.
      if (kind == TrackQuatSmallest3Float &&
          !Fits(c, block + R16(block + 6), (size_t{e.FirstSlot()} + keys - 1) / 4 + 1, limit)) {
        return false;
      }
    }
  }
  return true;
}

bool CheckSet(const uint8_t* s, size_t size) {
  if (s == nullptr || size < kSetHeader) return false;
  if (std::memcmp(s, "MOP2", 4) != 0 || R32(s + 12) == 0) return false;
  const uint32_t n = R32(s + 16), clips = R32(s + 24), names = R32(s + 28);
  if (clips > size || size_t{4} * n > size - clips || names > size || size_t{4} * n > size - names) return false;
  Ranges r;
  r.trusted.push_back({12, 32});
  r.trusted.push_back({clips, clips + size_t{4} * n});
  r.trusted.push_back({names, names + size_t{4} * n});
  // Each distinct clip is checked once, and the distinct clips together span at most the set:
  // only clips that overlap could ask for more work.
  std::unordered_set<uint32_t> checked;
  size_t spanned = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t name = R32(s + names + 4 * i);
    if (name >= size) return false;
    // The name must end inside the set, because FindIndex compares it with strcmp. The terminator
    // is recorded too, so no later write may remove it.
    const void* end = std::memchr(s + name, 0, size - name);
    if (end == nullptr) return false;
    r.trusted.push_back({name, static_cast<size_t>(static_cast<const uint8_t*>(end) - s) + 1});
    const uint32_t at = R32(s + clips + 4 * i);
    if (at > size || size - at < kClipHeader) return false;
    // Several indices may share one clip; repeats add neither work nor span.
    if (!checked.insert(at).second) continue;
    const uint32_t clipSize = R32(s + at + 8);
    if (clipSize > size - at || clipSize > size - spanned) return false;
    spanned += clipSize;
    if (!CheckClip(s + at, clipSize, at, &r)) return false;
  }
  // The overlap test waits until all clips are collected, since a write in one clip may hit a
  // trusted byte of another.
  return r.Disjoint();
}

// Initialise, BindTracks, the half conversion and pose evaluation leave such clips alone.
bool Inert(const uint8_t* c) { return c[4] < 2; }

// The largest integer not below t, saturated.
int32_t CeilToInt(float t) {
  const double g = std::ceil(static_cast<double>(t));
  // Written as a negated comparison so that NaN also ends here rather than in the cast, which is
  // undefined for it.
  if (!(g >= -2147483648.0)) return INT32_MIN;
  if (g > 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(g);
}

const uint8_t* ChooseSegment(const Clip& clip, int32_t g) {
  const uint32_t c0 = clip.FirstSegment(), S = clip.Bn - c0;
  for (uint32_t n = S; n-- > 0;) {
    // Takes the last segment that starts strictly before g. With starts 0, 30 and 60, time 30
    // still uses the first segment and 30.5 (g = 31) the second; at time 0 none matches and the
    // first is used.
    if (int32_t{clip.SegmentStart(n)} < g) return clip.Block(c0 + n);
  }
  return clip.Block(c0);
}

// Key h and fraction m of an animated track for time t (g = ceil(t)).
void ChooseKeys(const Entry& e, float t, int32_t g, uint32_t* pH, float* pM) {
  const uint32_t k = e.Keys();
  uint32_t h = 0;
  // Both searches find the last key before g among the first k - 1 keys, so key h + 1 exists
  // whenever k is at least 2. With frames 0, 10 and 20, time 12.5 gives g = 13, h = 1 and m =
  // 0.25, while time 10 gives h = 0 and m = 1.
  if (k >= 9) {
    uint32_t lo = 0, hi = k - 1;  // lower bound of g in f[0 .. k - 2]
    while (lo < hi) {
      const uint32_t mid = (lo + hi) / 2;
      if (int32_t{e.Frame(mid)} < g) lo = mid + 1; else hi = mid;
    }
    h = lo == 0 ? 0 : lo - 1;
  } else if (k >= 2) {
    for (uint32_t j = k - 1; j-- > 0;) {
      if (int32_t{e.Frame(j)} < g) {
        h = j;
        break;
      }
    }
  }
  // Equal frames give fraction 0 instead of a division by zero. The fraction is not clamped: a
  // time outside the two keys gives a value below 0 or above 1.
  const float f0 = e.Frame(h), f1 = e.Frame(h + 1);
  *pH = h;
  *pM = f0 < f1 ? (t - f0) / (f1 - f0) : 0.0f;
}

// The quaternion of key h of a rotation track.
Vector4 RotationKey(uint8_t kind, const Entry& e, const uint8_t* d, uint32_t h) {
  const uint8_t* key = e.Data() + h * KeySize(kind, d[9]);
  // Kinds without a decoder below yield the identity rotation.
  Vector4 q = {0.0f, 0.0f, 0.0f, 1.0f};
  switch (kind) {
    case TrackEulerXYZ: {
      const float a[3] = {RF(key), RF(key + 4), RF(key + 8)};
      MotionEulerToQuaternion(a, &q);
      break;
    }
    case TrackQuaternion: q = {RF(key), RF(key + 4), RF(key + 8), RF(key + 12)}; break;
    case TrackQuatSmallest3Float: {
      const float c[3] = {RF(key), RF(key + 4), RF(key + 8)};
      // Slots are numbered across the block, so the track's first slot is added to the key index.
      DecodeQuatSmallest3(c, e.Slot(uint32_t{e.FirstSlot()} + h), &q);
      break;
    }
    case TrackQuatPacked64: DecodeQuatPacked64(key, &q); break;
    case TrackQuatPacked48: DecodeQuatPacked48(key, &q); break;
    case TrackQuatPacked32: DecodeQuatPacked32(key, &q); break;
    case TrackQuatHalf4: {
      uint16_t hv[4];
      std::memcpy(hv, key, 8);
      float f[4];
      HalfToFloat4(hv, f);
      q = {f[0], f[1], f[2], f[3]};
      break;
    }
    default: break;
  }
  return q;
}

Vector4 KeyedRotation(uint8_t kind, const Entry& e, const uint8_t* d, uint32_t h, float m) {
  Vector4 a, b;
  if (kind == TrackQuatPacked64) {
    const uint8_t* key = e.Data() + size_t{h} * 8;
    DecodeQuatPacked64Pair(key, &a, key + 8, &b);
  } else {
    a = RotationKey(kind, e, d, h);
    b = RotationKey(kind, e, d, h + 1);
  }
  return zylib::QuaternionSlerp(a, b, m);
}

void PoseTrack(const Entry& e, const uint8_t* d, bool keyed, uint32_t h, float m, LocalTransform* pose) {
  const uint8_t kind = d[8];
  // The node number is not tested here; the caller has already rejected unbound tracks and numbers
  // beyond the pose.
  LocalTransform& out = pose[Load(d, kDescBound)];
  // A track sets either the translation or the rotation. Whatever no track drives keeps its value,
  // so the caller must fill the pose beforehand.
  if (kind == TrackPosition) {
    const uint8_t* a = e.Data() + size_t{h} * KeySize(kind, d[9]);
    if (!keyed) {
      out.vTranslation = {RF(a), RF(a + 4), RF(a + 8), 1.0f};
    } else {
      const uint8_t* b = a + KeySize(kind, d[9]);
      out.vTranslation = {RF(a) * (1 - m) + RF(b) * m, RF(a + 4) * (1 - m) + RF(b + 4) * m,
                          RF(a + 8) * (1 - m) + RF(b + 8) * m, 1.0f};
    }
  } else if (IsRotationKind(kind)) {
    out.qRotation = keyed ? KeyedRotation(kind, e, d, h, m) : RotationKey(kind, e, d, 0);
  }
}

void ChannelTrack(const Entry& e, const uint8_t* d, bool keyed, uint32_t h, float m, float* floats, uint32_t nFloats) {
  const uint8_t kind = d[8];
  const uint32_t offset = R16(d + 12), count = R16(d + 14);
  // A track that does not fit is dropped whole: offset 10 with 4 channels and room for 12 floats
  // writes nothing.
  if (size_t{offset} + count > nFloats) return;
  float* out = floats + offset;
  if (IsRotationKind(kind)) {
    const Vector4 q = keyed ? KeyedRotation(kind, e, d, h, m) : RotationKey(kind, e, d, 0);
    const float v[4] = {q.x, q.y, q.z, q.w};
    for (uint32_t i = 0; i < count && i < 4; ++i) out[i] = v[i];
    return;
  }
  if (!keyed) {
    if (kind > 23) return;
    for (uint32_t i = 0; i < count; ++i) out[i] = RF(e.Data() + 4 * i);
    return;
  }
  if (kind > 24) return;
  const uint8_t* a = e.Data() + size_t{h} * KeySize(kind, d[9]);
  const uint8_t* b = a + KeySize(kind, d[9]);
  if (count == 4) {
    for (int i = 0; i < 3; ++i) out[i] = (1 - m) * RF(a + 4 * i) + m * RF(b + 4 * i);
    // The fourth value is the sum of the two weights, 1 apart from rounding; the fourth float of
    // the keys is not read.
    out[3] = m + (1 - m);
  } else if (count == 1) {
    out[0] = (1 - m) * RF(a) + m * RF(b);
  }
}

enum class Use { Pose, Node, Channels };

void Evaluate(const MotionClip* pClip, float t, Use use, LocalTransform* pose, int32_t nNodes, int32_t nNode,
              float* floats, uint32_t nFloats) {
  const Clip clip(B(pClip));
  // Wrapping comes before the rounding, because segment and key choice need the ceiling of the
  // wrapped time.
  t = MotionClip::WrapTime(pClip, t);
  const int32_t g = CeilToInt(t);
  auto run = [&](const uint8_t* d, const Entry& e, bool keyed, uint32_t h, float m) {
    if (use == Use::Channels) {
      ChannelTrack(e, d, keyed, h, m, floats, nFloats);
      return;
    }
    // Channel output above ignores node binding; only pose output depends on it.
    const uint16_t bound = Load(d, kDescBound);
    if (bound == kUnbound || int32_t{bound} >= nNodes) return;
    if (use == Use::Node && int32_t{bound} != nNode) return;
    PoseTrack(e, d, keyed, h, m, pose);
  };
  if (clip.C > 0) {
    const uint8_t* block = clip.Block(0);
    // For constant tracks the entry and descriptor indices agree. Animated entries count from 0
    // again in each block, while their descriptors follow the C constant ones.
    for (uint32_t i = 0; i < clip.C; ++i) run(clip.Desc(i), Entry{block, i}, false, 0, 0.0f);
  }
  if (clip.A > 0) {
    const uint8_t* block = ChooseSegment(clip, g);
    for (uint32_t i = 0; i < clip.A; ++i) {
      const Entry e{block, i};
      uint32_t h;
      float m;
      ChooseKeys(e, t, g, &h, &m);
      run(clip.Desc(clip.C + i), e, true, h, m);
    }
  }
}

}  // namespace

void MotionClip::Initialise(MotionClip* pClip) {
  uint8_t* c = B(pClip);
  if (c[4] < 2 || c[5] < 2) return;
  // Bit 2 marks the clip as initialised; GetClip tests it.
  Store(c, kClipFlags, Load(c, kClipFlags) | 2);
  Store(c, kClipAddress, 0);  // no address fits this word; nothing reads it
  // Playback starts at the full frame count, which remains the upper limit for SetLength.
  Store(c, kClipLength, R16(c + 16));
  if (c[52] < 2) Store(c, kClipBlank, 0);
}

void MotionClip::BindTracks(MotionClip* pClip, int32_t nCount, const uint32_t* pKeys, const uint16_t* pNodeNumbers,
                            int32_t nMode) {
  uint8_t* c = B(pClip);
  if (Inert(c) || (nMode != 0 && nMode != 1)) return;
  const Clip clip(c);
  for (uint32_t i = 0; i < clip.C + clip.A; ++i) {
    uint8_t* d = const_cast<uint8_t*>(clip.Desc(i));
    uint16_t bound = Load(d, kDescBound);
    // Mode 0 looks each track's key up afresh; mode 1 keeps the stored nodes and only drops those
    // outside nCount.
    if (nMode == 0) {
      const uint32_t key = R32(d);
      bound = kUnbound;
      if (nCount > 0 && pKeys != nullptr) {
        const uint32_t* end = pKeys + nCount;
        // The binary search needs pKeys in ascending order.
        const uint32_t* at = std::lower_bound(pKeys, end, key);
        // Node numbers count from 1: number 5 is stored as 4, and number 0 becomes 0xFFFF, which
        // is kUnbound.
        if (at != end && *at == key) bound = static_cast<uint16_t>(pNodeNumbers[at - pKeys] - 1);
      }
    }
    if (int32_t{bound} >= nCount) bound = kUnbound;
    Store(d, kDescBound, bound);
  }
}

float MotionClip::WrapTime(const MotionClip* pClip, float t) {
  const uint8_t* c = B(pClip);
  const float n = static_cast<float>(Load(c, kClipLength));
  // A looping clip keeps the remainder, with the sign of t: for length 30, time 65 becomes 5 and
  // -5 stays -5. The length test also rules out a division by zero.
  if ((Load(c, kClipFlags) & 1) != 0 && n > 1.0f) return t - n * std::trunc(t / n);
  // Otherwise time stops at the last frame, so 40 becomes 29 for length 30. The negated test sends
  // NaN there too.
  if (!(t < n - 1.0f)) return n - 1.0f;
  return t;
}

void MotionClip::SetLength(MotionClip* pClip, uint32_t n) {
  uint8_t* c = B(pClip);
  Store(c, kClipLength, std::min<uint32_t>(n, R16(c + 16)));
}

uint16_t MotionClip::GetLength(const MotionClip* pClip) { return static_cast<uint16_t>(Load(B(pClip), kClipLength)); }

uint32_t MotionClip::GetChannelCount(const MotionClip* pClip) {
  const uint8_t* c = B(pClip);
  if (Inert(c)) return 0;
  const Clip clip(c);
  uint32_t n = 0;
  for (uint32_t i = 0; i < clip.C + clip.A; ++i) n += R16(clip.Desc(i) + 14);
  return n;
}

uint32_t MotionClip::GetRotationKind(const MotionClip* pClip) {
  const uint8_t* c = B(pClip);
  if (Inert(c)) return 26;
  const Clip clip(c);
  for (uint32_t i = 0; i < clip.C + clip.A; ++i) {
    const uint8_t kind = clip.Desc(i)[8];
    if (IsRotationKind(kind)) return kind;
  }
  // 26 is the answer when no rotation track is found, as for an inert clip.
  return 26;
}

void MotionClip::EvaluatePose(const MotionClip* pClip, float t, LocalTransform* pPose, int32_t nNodeCount) {
  if (Inert(B(pClip))) return;
  Evaluate(pClip, t, Use::Pose, pPose, nNodeCount, -1, nullptr, 0);
}

void MotionClip::EvaluateNode(const MotionClip* pClip, float t, LocalTransform* pPose, int32_t nNodeCount,
                              int32_t nNode) {
  if (Inert(B(pClip))) return;
  Evaluate(pClip, t, Use::Node, pPose, nNodeCount, nNode, nullptr, 0);
}

void MotionClip::EvaluateChannels(const MotionClip* pClip, float t, float* pFloats, uint32_t nFloats) {
  Evaluate(pClip, t, Use::Channels, nullptr, 0, -1, pFloats, nFloats);
}

// Writes three floats per track in descriptor order, constant tracks first, whatever the kind or
// binding, so pOut needs room for 3 * (C + A) floats.
void MotionClip::EvaluateTranslations(const MotionClip* pClip, float t, float* pOut) {
  const Clip clip(B(pClip));
  t = WrapTime(pClip, t);
  const int32_t g = CeilToInt(t);
  if (clip.C > 0) {
    const uint8_t* block = clip.Block(0);
    for (uint32_t i = 0; i < clip.C; ++i, pOut += 3) {
      const uint8_t* a = Entry{block, i}.Data();
      // The loop header still moves pOut on, so a skipped track leaves its three floats unchanged
      // and the later ones stay in place.
      if (!Fits(clip.p, a, 12, R32(clip.p + 8))) continue;
      for (int j = 0; j < 3; ++j) pOut[j] = RF(a + 4 * j);
    }
  }
  if (clip.A > 0) {
    const uint8_t* block = ChooseSegment(clip, g);
    for (uint32_t i = 0; i < clip.A; ++i, pOut += 3) {
      const Entry e{block, i};
      uint32_t h;
      float m;
      ChooseKeys(e, t, g, &h, &m);
      const size_t step = size_t{clip.Desc(clip.C + i)[9]} * 4;
      const uint8_t* a = e.Data() + h * step;
      // Keys of other kinds are not stride words apart: reads past the clip are skipped.
      if (!Fits(clip.p, a, step + 12, R32(clip.p + 8))) continue;
      for (int j = 0; j < 3; ++j) pOut[j] = (1 - m) * RF(a + 4 * j) + m * RF(a + step + 4 * j);
    }
  }
}

uint8_t MotionClip::GetFlags(const MotionClip* pClip) { return static_cast<uint8_t>(Load(B(pClip), kClipFlags)); }
// Replaces the whole byte. If bit 2 is lost, the next GetClip initialises the clip again and
// resets its length.
void MotionClip::SetFlags(MotionClip* pClip, uint8_t v) { Store(B(pClip), kClipFlags, v); }
uint16_t MotionClip::GetVersionWord(const MotionClip* pClip) { return R16(B(pClip) + 4); }
uint32_t MotionClip::GetBindSerial(const MotionClip* pClip) { return Load(B(pClip), kClipBindSerial); }
void MotionClip::SetBindSerial(MotionClip* pClip, uint32_t uSerial) { Store(B(pClip), kClipBindSerial, uSerial); }

void MotionClip::ConvertPacked64ToHalf(MotionClip* pClip) {
  uint8_t* c = B(pClip);
  if (Inert(c)) return;
  const Clip clip(c);
  auto convertKeys = [](uint8_t* data, uint32_t keys) {
    // Both formats take 8 bytes per key, which is what allows converting in place.
    for (uint32_t k = 0; k < keys; ++k, data += 8) {
      Vector4 q;
      DecodeQuatPacked64(data, &q);
      const float f[4] = {q.x, q.y, q.z, q.w};
      uint16_t h[4];
      FloatToHalf4(f, h);
      std::memcpy(data, h, 8);
    }
  };
  auto retag = [](uint8_t* d) {
    // Writes the kind and the stride together: the low byte is the kind, the high byte a stride of
    // 4 half words, which KeySize turns into 8 bytes.
    Store(d, kDescKind, TrackQuatHalf4 | 4u << 8);
    Store(d, kDescChannel, 12);
  };
  // Unbound tracks keep their packed keys. A converted track no longer matches, so a second run
  // does not decode its keys again.
  auto bound64 = [](const uint8_t* d) { return Load(d, kDescBound) != kUnbound && d[8] == TrackQuatPacked64; };
  if (clip.C > 0) {
    const uint8_t* block = clip.Block(0);
    for (uint32_t i = 0; i < clip.C; ++i) {
      uint8_t* d = const_cast<uint8_t*>(clip.Desc(i));
      if (!bound64(d)) continue;
      const Entry e{block, i};
      convertKeys(const_cast<uint8_t*>(e.Data()), e.Keys());
      retag(d);
    }
  }
  for (uint32_t b = clip.FirstSegment(); clip.A > 0 && b < clip.Bn; ++b) {
    const uint8_t* block = clip.Block(b);
    for (uint32_t i = 0; i < clip.A; ++i) {
      if (!bound64(clip.Desc(clip.C + i))) continue;
      const Entry e{block, i};
      convertKeys(const_cast<uint8_t*>(e.Data()), e.Keys());
    }
  }
  // Animated descriptors serve all segments, so they are retagged only once every block is
  // converted; doing it earlier would make the test above skip the remaining blocks.
  for (uint32_t i = 0; i < clip.A; ++i) {
    uint8_t* d = const_cast<uint8_t*>(clip.Desc(clip.C + i));
    if (bound64(d)) retag(d);
  }
}

MotionSet* MotionSet::Prepare(void* pSet, size_t nBlockSize) {
  uint8_t* s = static_cast<uint8_t*>(pSet);
  // Nothing is written until the whole set has passed, so a refused block stays unchanged.
  if (!CheckSet(s, nBlockSize)) return nullptr;
  auto* set = reinterpret_cast<MotionSet*>(pSet);
  for (uint32_t i = 0; i < GetCount(set); ++i) {
    MotionClip::Initialise(reinterpret_cast<MotionClip*>(s + R32(s + R32(s + 24) + 4 * i)));
  }
  return set;
}

MotionSet* MotionSet::PrepareHalf(void* pSet, size_t nBlockSize) {
  MotionSet* set = Prepare(pSet, nBlockSize);
  if (set == nullptr) return nullptr;
  const uint8_t* s = static_cast<const uint8_t*>(pSet);
  for (uint32_t i = 0; i < GetCount(set); ++i) {
    MotionClip::ConvertPacked64ToHalf(reinterpret_cast<MotionClip*>(const_cast<uint8_t*>(s) + R32(s + R32(s + 24) + 4 * i)));
  }
  return set;
}

uint32_t MotionSet::GetCount(const MotionSet* pSet) {
  return pSet == nullptr ? 0 : R32(reinterpret_cast<const uint8_t*>(pSet) + 16);
}

int32_t MotionSet::CountOrInvalid(void* pSet, size_t nBlockSize) {
  // Counting runs the full preparation, so it also initialises the clips in the block.
  MotionSet* set = Prepare(pSet, nBlockSize);
  return set == nullptr ? -1 : static_cast<int32_t>(GetCount(set));
}

MotionClip* MotionSet::GetClip(MotionSet* pSet, uint32_t i) {
  if (pSet == nullptr || i >= GetCount(pSet)) return nullptr;
  uint8_t* s = reinterpret_cast<uint8_t*>(pSet);
  auto* clip = reinterpret_cast<MotionClip*>(s + R32(s + R32(s + 24) + 4 * i));
  if ((MotionClip::GetFlags(clip) & 2) == 0) MotionClip::Initialise(clip);
  return clip;
}

int32_t MotionSet::FindIndex(const MotionSet* pSet, const char* pName) {
  if (pSet == nullptr || pName == nullptr) return -1;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(pSet);
  for (uint32_t i = 0; i < GetCount(pSet); ++i) {
    // With duplicate names the lowest index wins.
    if (std::strcmp(reinterpret_cast<const char*>(s + R32(s + R32(s + 28) + 4 * i)), pName) == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

MotionClip* MotionSet::FindClip(MotionSet* pSet, const char* pName) {
  const int32_t i = FindIndex(pSet, pName);
  return i < 0 ? nullptr : GetClip(pSet, static_cast<uint32_t>(i));
}

void MotionSet::SetClipFlags(MotionSet* pSet, uint8_t bits) {
  for (uint32_t i = 0; i < GetCount(pSet); ++i) {
    // Going through GetClip initialises the clip first if needed, so the new bits are added to its
    // initialised flag.
    MotionClip* clip = GetClip(pSet, i);
    MotionClip::SetFlags(clip, MotionClip::GetFlags(clip) | bits);
  }
}

void MotionCursor::Advance(MotionCursor* pCursor, float fStep, bool bLoop) {
  // A nonzero m_nScale turns the step from 1/30 units into whole ones: 30 becomes 1.
  if (pCursor->m_nScale != 0) fStep *= 0.033333335f;
  float t = pCursor->m_fTime + fStep;
  const float last = pCursor->m_fEnd - 1.0f;
  if (!bLoop) {
    // Without looping, only the end in the direction of travel is clamped.
    if (fStep >= 0.0f && t > last) t = last;
    if (fStep < 0.0f && t < pCursor->m_fStart) t = pCursor->m_fStart;
  } else if (t > last) {
    // Looping jumps to the other end and drops the overshoot: with start 0 and end 30, time 28.5
    // plus 1 passes 29 and becomes 0, not 0.5.
    t = pCursor->m_fStart;
  } else if (t < pCursor->m_fStart) {
    t = last;
  }
  pCursor->m_fTime = t;
}

}  // namespace ORV
