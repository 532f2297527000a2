// Builds small "MOP2" motion sets for tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace motiontest {

// BuildClip writes this as a 16-byte descriptor: key at byte 0, kind at 8, stride at 9, chOffset
// at 12 and chCount at 14.
struct TrackSpec {
  uint32_t key = 0;
  uint8_t kind = 0;
  uint8_t stride = 4;
  uint16_t chOffset = 0;
  uint16_t chCount = 0;
};

// One track's keys in one block.
struct KeyRun {
  // Frame numbers of the keys; left empty for constant tracks.
  std::vector<uint16_t> frames;
  std::vector<uint8_t> data;
  std::vector<uint8_t> slots;  // 2-bit values
  // Written as given and not derived from frames or data, so a caller that adds keys must set it
  // too.
  uint16_t keys = 1;
};

inline std::vector<uint8_t> Floats(std::initializer_list<float> f) {
  std::vector<uint8_t> b(f.size() * 4);
  std::memcpy(b.data(), std::data(f), b.size());
  return b;
}

struct ClipSpec {
  uint16_t length = 60;
  uint8_t flags = 0;
  uint8_t version = 2;
  std::vector<TrackSpec> constants;
  std::vector<KeyRun> constantKeys;
  std::vector<TrackSpec> animated;
  std::vector<uint16_t> segmentStarts;
  // Needs one entry for each segment start, with its runs in the order of animated; nothing here
  // checks this.
  std::vector<std::vector<KeyRun>> segmentKeys;  // [segment][animated track]
};

class Bytes {
 public:
  std::vector<uint8_t> b;
  size_t Size() const { return b.size(); }
  void Align(size_t a) {
    while (b.size() % a) b.push_back(0);
  }
  // Overwrites bytes that must already exist, since it does not grow the buffer. Call Zeros or
  // Append first.
  template <typename T>
  void Put(size_t at, T v) {
    std::memcpy(b.data() + at, &v, sizeof v);
  }
  // Returns the offset of the copied bytes rather than a pointer, because later growth can move
  // the storage.
  size_t Append(const void* p, size_t n) {
    const size_t at = b.size();
    b.insert(b.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    return at;
  }
  size_t Zeros(size_t n) {
    const size_t at = b.size();
    b.resize(at + n);
    return at;
  }
};

// Lays out one block as an 8-byte header, 8 bytes for each run, the frame numbers, the packed
// slots and then each run's data aligned to 4. With two runs the frames start at byte 24. Offsets
// count from the block start and are stored in 16 bits, so a block must stay under 64 KiB.
inline size_t AddBlock(Bytes& c, const std::vector<KeyRun>& runs) {
  c.Align(4);
  const size_t at = c.Zeros(8 + 8 * runs.size());
  const size_t frames = c.Size() - at;
  uint16_t pos = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    // Position of the run's first frame in the frame list that all runs share, counted in frames
    // and not bytes.
    c.Put<uint16_t>(at + 12 + 8 * i, pos);
    for (uint16_t f : runs[i].frames) c.Append(&f, 2);
    pos = static_cast<uint16_t>(pos + runs[i].frames.size());
  }
  c.Put<uint16_t>(at + 2, static_cast<uint16_t>(frames));
  std::vector<uint8_t> slots;
  uint16_t slot = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    c.Put<uint16_t>(at + 10 + 8 * i, slot);
    for (uint8_t s : runs[i].slots) {
      if (slot / 4 >= slots.size()) slots.push_back(0);
      // Four slots share a byte, lowest bits first: 1, 2, 3 give 1 | 2 << 2 | 3 << 4 = 0x39. Runs
      // follow each other without padding, so a run may start in the middle of a byte.
      slots[slot / 4] = static_cast<uint8_t>(slots[slot / 4] | (s & 3) << (2 * (slot % 4)));
      ++slot;
    }
  }
  c.Put<uint16_t>(at + 6, static_cast<uint16_t>(c.Size() - at));
  c.Append(slots.data(), slots.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    c.Align(4);
    c.Put<uint16_t>(at + 8 + 8 * i, runs[i].keys);
    c.Put<uint16_t>(at + 14 + 8 * i, static_cast<uint16_t>(c.Size() - at));
    c.Append(runs[i].data.data(), runs[i].data.size());
  }
  return at;
}

// Builds a 64-byte header followed by descriptors, segment starts, the block table and the blocks,
// with all offsets relative to the clip. Each header offset is filled in when its part is reached.
inline std::vector<uint8_t> BuildClip(const ClipSpec& s) {
  Bytes c;
  c.Zeros(64);
  c.b[4] = s.version;
  c.b[5] = s.version;
  c.b[6] = s.flags;
  c.b[52] = 1;
  const uint16_t C = static_cast<uint16_t>(s.constants.size()), A = static_cast<uint16_t>(s.animated.size());
  // All constant tracks share one block in front of the segments, so constants with two segments
  // make three blocks.
  const uint16_t B = static_cast<uint16_t>((C > 0 ? 1 : 0) + s.segmentKeys.size());
  c.Put<uint16_t>(16, s.length);
  c.Put<uint16_t>(18, C);
  c.Put<uint16_t>(20, A);
  c.Put<uint16_t>(22, B);
  c.Put<uint32_t>(24, static_cast<uint32_t>(c.Size()));
  auto desc = [&](const TrackSpec& t) {
    const size_t at = c.Zeros(16);
    c.Put(at, t.key);
    c.Put<uint16_t>(at + 6, 0xFFFF);
    c.b[at + 8] = t.kind;
    c.b[at + 9] = t.stride;
    c.Put(at + 12, t.chOffset);
    c.Put(at + 14, t.chCount);
  };
  for (const TrackSpec& t : s.constants) desc(t);
  for (const TrackSpec& t : s.animated) desc(t);
  c.Put<uint32_t>(28, static_cast<uint32_t>(c.Size()));
  for (uint16_t f : s.segmentStarts) c.Append(&f, 2);
  c.Align(4);
  c.Put<uint32_t>(32, static_cast<uint32_t>(c.Size()));
  const size_t table = c.Zeros(8 * B);
  uint32_t b = 0;
  // AddBlock grows the buffer before Put runs, which works because Put takes an offset and looks
  // up the storage afterwards. The offset goes into the second word of the 8-byte entry; the first
  // stays zero.
  if (C > 0) c.Put<uint32_t>(table + 4, static_cast<uint32_t>(AddBlock(c, s.constantKeys))), ++b;
  for (const auto& seg : s.segmentKeys) c.Put<uint32_t>(table + 8 * b++ + 4, static_cast<uint32_t>(AddBlock(c, seg)));
  c.Align(16);
  // The total size is known only now, after the final padding.
  c.Put<uint32_t>(8, static_cast<uint32_t>(c.Size()));
  return c.b;
}

// Places the clip table at byte 32, the name table behind it, then the strings and the clips, each
// clip aligned to 16. For two clips the name table is at 40 and the first string at 48.
inline std::vector<uint8_t> BuildSet(const std::vector<std::pair<std::string, ClipSpec>>& clips) {
  Bytes s;
  s.Zeros(32);
  std::memcpy(s.b.data(), "MOP2", 4);
  s.Put<uint32_t>(12, 1);
  s.Put<uint32_t>(16, static_cast<uint32_t>(clips.size()));
  const size_t table = s.Zeros(4 * clips.size()), names = s.Zeros(4 * clips.size());
  s.Put<uint32_t>(24, static_cast<uint32_t>(table));
  s.Put<uint32_t>(28, static_cast<uint32_t>(names));
  for (size_t i = 0; i < clips.size(); ++i) {
    // The extra byte stores the terminating zero of the name.
    s.Put<uint32_t>(names + 4 * i, static_cast<uint32_t>(s.Append(clips[i].first.c_str(), clips[i].first.size() + 1)));
  }
  for (size_t i = 0; i < clips.size(); ++i) {
    s.Align(16);
    const std::vector<uint8_t> c = BuildClip(clips[i].second);
    s.Put<uint32_t>(table + 4 * i, static_cast<uint32_t>(s.Append(c.data(), c.size())));
  }
  return s.b;
}

}  // namespace motiontest
