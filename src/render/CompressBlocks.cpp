/*
 * Turns 4x4 blocks of 32-bit pixels into 16-byte DXT3 blocks: eight bytes of 4-bit alpha, then two
 * 565 end points and sixteen 2-bit indices. The image functions cut out one block at a time; each
 * is reduced to its distinct colours, three or more of which go through a least-squares cluster
 * fit, and the result is packed. ColourSet carries the state between these steps, its remap
 * turning from colour numbers into final indices on the way.
 */
#include "render/CompressBlocks.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};
struct Vec4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
  Vec4& operator+=(const Vec4& o) {
    x += o.x; y += o.y; z += o.z; w += o.w;
    return *this;
  }
};
Vec4 operator-(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kGrid[3] = {31.0f, 63.0f, 31.0f};
constexpr float kMetric[3] = {0.2126f, 0.7152f, 0.0722f};

thread_local uint32_t t_uEvaluations = 0;

struct ColourSet {
  int n = 0;
  Vec3 colour[16];
  float weight[16] = {};
  int remap[16] = {};  // pixel -> distinct colour, later the pixel's index
};

void ReadPixel(const uint8_t* p, uint32_t flags, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) {
  if (flags & CBlockCompressor::FLAG_RGBA) {
    r = p[0]; g = p[1]; b = p[2]; a = p[3];
  } else {
    a = p[0]; r = p[1]; g = p[2]; b = p[3];
  }
}

// Merges pixels of equal red, green and blue, alpha ignored, so n ends between 1 and 16. A weight
// is the square root of the pixel count: a colour on 9 pixels weighs 3.
void BuildColourSet(const uint8_t* pixels, uint32_t flags, ColourSet& set) {
  uint8_t rgb[16][3];
  for (int i = 0; i < 16; ++i) {
    uint8_t a;
    ReadPixel(pixels + 4 * i, flags, rgb[i][0], rgb[i][1], rgb[i][2], a);
    int found = -1;
    for (int j = 0; j < i && found < 0; ++j) {
      if (rgb[j][0] == rgb[i][0] && rgb[j][1] == rgb[i][1] && rgb[j][2] == rgb[i][2]) found = set.remap[j];
    }
    if (found >= 0) {
      set.weight[found] += 1.0f;
      set.remap[i] = found;
    } else {
      int k = set.n++;
      set.colour[k] = {rgb[i][0] / 255.0f, rgb[i][1] / 255.0f, rgb[i][2] / 255.0f};
      set.weight[k] = 1.0f;
      set.remap[i] = k;
    }
  }
  for (int k = 0; k < set.n; ++k) set.weight[k] = std::sqrt(set.weight[k]);
}

// m holds the upper triangle of a symmetric matrix. For an eigenvalue l that is not repeated, a
// non-zero column of the adjugate of m - l is an eigenvector; the column with the largest entry is
// taken to stay clear of rounding error.
Vec3 SimpleRootVector(const float m[6], float l) {
  float n00 = m[0] - l, n01 = m[1], n02 = m[2], n11 = m[3] - l, n12 = m[4], n22 = m[5] - l;
  float u[6] = {n11 * n22 - n12 * n12, n02 * n12 - n01 * n22, n01 * n12 - n02 * n11,
                n00 * n22 - n02 * n02, n01 * n02 - n12 * n00, n00 * n11 - n01 * n01};
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::fabs(u[i]) > std::fabs(u[best])) best = i;
  }
  if (best == 0) return {u[0], u[1], u[2]};
  if (best == 1 || best == 3) return {u[1], u[3], u[4]};
  return {u[2], u[4], u[5]};
}

// For a repeated root the adjugate vanishes, but the rows of m - l are multiples of one another,
// so a vector at right angles to one of them is an eigenvector. The largest entry picks the row.
Vec3 DoubleRootVector(const float m[6], float l) {
  float n[6] = {m[0] - l, m[1], m[2], m[3] - l, m[4], m[5] - l};
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::fabs(n[i]) > std::fabs(n[best])) best = i;
  }
  switch (best) {
    case 0:
    case 1: return {-n[1], n[0], 0.0f};
    case 2: return {n[2], 0.0f, -n[0]};
    case 3:
    case 4: return {0.0f, -n[4], n[3]};
    default: return {0.0f, -n[5], n[4]};
  }
}

Vec3 PrincipalAxis(const ColourSet& set) {
  float total = 0.0f;
  Vec3 c;
  for (int i = 0; i < set.n; ++i) {
    total += set.weight[i];
    c.x += set.weight[i] * set.colour[i].x;
    c.y += set.weight[i] * set.colour[i].y;
    c.z += set.weight[i] * set.colour[i].z;
  }
  if (total > 0.0f) {
    c.x /= total; c.y /= total; c.z /= total;
  }
  float m[6] = {};
  for (int i = 0; i < set.n; ++i) {
    float a = set.colour[i].x - c.x, b = set.colour[i].y - c.y, d = set.colour[i].z - c.z;
    float w = set.weight[i];
    m[0] += w * a * a; m[1] += w * a * b; m[2] += w * a * d;
    m[3] += w * b * b; m[4] += w * b * d; m[5] += w * d * d;
  }
  float t = m[0] + m[3] + m[5];
  float c1 = m[0] * m[3] + m[0] * m[5] + m[3] * m[5] - m[1] * m[1] - m[2] * m[2] - m[4] * m[4];
  float det = m[0] * m[3] * m[5] + 2.0f * m[1] * m[2] * m[4] - m[0] * m[4] * m[4] - m[3] * m[2] * m[2] -
              m[5] * m[1] * m[1];
  // The eigenvalues solve l^3 - t l^2 + c1 l - det = 0; with l = x + t / 3 this becomes x^3 + p x
  // + q = 0, and disc tells which kind of roots it has.
  float p = c1 - t * t / 3.0f;
  float q = -(2.0f / 27.0f) * t * t * t + (1.0f / 3.0f) * c1 * t - det;
  float disc = q * q / 4.0f + p * p * p / 27.0f;
  // A symmetric matrix has real eigenvalues, so disc exceeds 0 only through rounding; the grey
  // axis then stands in.
  if (disc > kEpsilon) return {1.0f, 1.0f, 1.0f};
  if (disc < -kEpsilon) {
    float theta = std::atan2(std::sqrt(-disc), -q / 2.0f) / 3.0f;
    float r = std::cbrt(std::sqrt(q * q / 4.0f - disc));
    float ct = std::cos(theta), st = std::sin(theta), s3 = std::sqrt(3.0f);
    float l1 = t / 3.0f + 2.0f * r * ct;
    float l2 = t / 3.0f - r * (ct + s3 * st);
    float l3 = t / 3.0f - r * (ct - s3 * st);
    float l = l1;
    if (std::fabs(l2) > std::fabs(l)) l = l2;
    if (std::fabs(l3) > std::fabs(l)) l = l3;
    return SimpleRootVector(m, l);
  }
  // Two roots count as equal here: x = 2s once and x = -s twice. disc shrinks with the sixth power
  // of the matrix entries, so low-contrast blocks come this way too.
  float s = -std::cbrt(q / 2.0f);
  float simple = t / 3.0f + 2.0f * s, repeated = t / 3.0f - s;
  if (std::fabs(simple) > std::fabs(repeated)) return SimpleRootVector(m, simple);
  return DoubleRootVector(m, repeated);
}

// The grid points q / 31 and q / 63, divided once here as the snap would divide them.
struct SGridPoints {
  float af[3][64] = {};
  constexpr SGridPoints() {
    for (int c = 0; c < 3; ++c)
      for (int q = 0; q <= static_cast<int>(kGrid[c]); ++q) af[c][q] = static_cast<float>(q) / kGrid[c];
  }
};
constexpr SGridPoints kGridPoints;

// Rounds to the nearest level 565 can hold: 0.5 in red becomes (int)(15.5 + 0.5) = 16, so 16 / 31.
float Snap(float v, int c) {
  v = v > 0.0f ? v : 0.0f;  // NaN from a degenerate fit clamps to 0
  v = v < 1.0f ? v : 1.0f;
  // v lies in 0..1 here, so the conversion truncates exactly as std::trunc would, to a grid
  // point 0..31 or 0..63.
  return kGridPoints.af[c][static_cast<int>(kGrid[c] * v + 0.5f)];
}

// Sorts the colours along the principal axis and tries cuts of that order into four runs: [0, i)
// at start, [i, j) at 2/3 start, [j, k) at 1/3 start and [k, n) at end. The running sums grow by
// one colour per step, so a partition costs a fixed amount of work; 3 colours take 15 evaluations,
// 16 take 951.
void ClusterFit(ColourSet& set, Vec3& start, Vec3& end) {
  const int n = set.n;
  Vec3 axis = PrincipalAxis(set);
  int order[16];
  float dots[16];
  for (int i = 0; i < n; ++i) {
    float d = set.colour[i].x * axis.x + set.colour[i].y * axis.y + set.colour[i].z * axis.z;
    int j = i;
    while (j > 0 && dots[j - 1] > d) {
      dots[j] = dots[j - 1];
      order[j] = order[j - 1];
      --j;
    }
    dots[j] = d;
    order[j] = i;
  }
  Vec4 wc[16];
  Vec4 sum;
  for (int i = 0; i < n; ++i) {
    const Vec3& c = set.colour[order[i]];
    float w = set.weight[order[i]];
    wc[i] = {c.x * w, c.y * w, c.z * w, w};
    sum += wc[i];
  }
  float best = FLT_MAX;
  int bi = 0, bj = 0, bk = 0;
  float ba[3] = {}, bb[3] = {};
  uint32_t evaluations = 0;
  Vec4 part0;
  for (int i = 0; i < n; ++i) {
    Vec4 part1 = i == 0 ? wc[0] : Vec4{};
    for (int j = i == 0 ? 1 : i; j <= n; ++j) {
      Vec4 part2;
      for (int k = j; k <= n; ++k) {
        Vec4 part3 = sum - part0 - part1 - part2;
        float aa = part0.w + 4.0f / 9.0f * part1.w + 1.0f / 9.0f * part2.w;
        float bbw = 1.0f / 9.0f * part1.w + 4.0f / 9.0f * part2.w + part3.w;
        float ab = 2.0f / 9.0f * (part1.w + part2.w);
        float ax[3] = {part0.x + 2.0f / 3.0f * part1.x + 1.0f / 3.0f * part2.x,
                       part0.y + 2.0f / 3.0f * part1.y + 1.0f / 3.0f * part2.y,
                       part0.z + 2.0f / 3.0f * part1.z + 1.0f / 3.0f * part2.z};
        float bx[3] = {sum.x - ax[0], sum.y - ax[1], sum.z - ax[2]};
        ++evaluations;
        // A partition with all the weight in one cluster has no end points of its own (the
        // determinant is 0): it is skipped.
        const float det = aa * bbw - ab * ab;
        const bool bTwoClusters = det > 1e-6f * aa * bbw;
        const float f = bTwoClusters ? 1.0f / det : 0.0f;
        float a[3], b[3];
        float error = 0.0f;
        for (int c = 0; c < 3; ++c) {
          a[c] = Snap((ax[c] * bbw - bx[c] * ab) * f, c);
          b[c] = Snap((bx[c] * aa - ax[c] * ab) * f, c);
          // Measured after snapping, so the choice accounts for the 565 grid. The constant sum of
          // squared colours is left out, which does not alter the comparison but lets the error go
          // negative.
          error += kMetric[c] * (a[c] * a[c] * aa + b[c] * b[c] * bbw + 2.0f * a[c] * b[c] * ab -
                                 2.0f * (a[c] * ax[c] + b[c] * bx[c]));
        }
        if (bTwoClusters && error < best) {
          best = error;
          for (int c = 0; c < 3; ++c) {
            ba[c] = a[c];
            bb[c] = b[c];
          }
          bi = i; bj = j; bk = k;
        }
        if (k != n) part2 += wc[k];
      }
      if (j != n) part1 += wc[j];
    }
    part0 += wc[i];
  }
  t_uEvaluations = evaluations;
  start = {ba[0], ba[1], ba[2]};
  end = {bb[0], bb[1], bb[2]};
  int index[16];
  // Index 0 is start, 1 is end, 2 and 3 are the points between. With n = 5 and cuts at 1, 2 and 3
  // the sorted colours get 0, 2, 3, 1, 1; the next line passes these on to the pixels.
  for (int m = 0; m < n; ++m) index[order[m]] = m < bi ? 0 : m < bj ? 2 : m < bk ? 3 : 1;
  for (int p = 0; p < 16; ++p) set.remap[p] = index[set.remap[p]];
}

int Quantise(float v, float scale, int hi) {
  int q = static_cast<int>(std::floor(v * scale + 0.5f));
  return q < 0 ? 0 : q > hi ? hi : q;
}

uint16_t Pack565(const Vec3& c) {
  return static_cast<uint16_t>(Quantise(c.x, 31.0f, 31) << 11 | Quantise(c.y, 63.0f, 63) << 5 |
                               Quantise(c.z, 31.0f, 31));
}

void WriteColourBlock(const Vec3& start, const Vec3& end, int index[16], uint8_t* out) {
  uint16_t a = Pack565(start), b = Pack565(end);
  // The larger packed end point goes first, the order that means four colours in a DXT1 colour
  // block.
  if (a < b) {
    uint16_t t = a;
    a = b;
    b = t;
    // Exchanges 0 with 1 and 2 with 3 to match the exchanged end points; for 2, -1 & 3 is 3.
    for (int i = 0; i < 16; ++i) index[i] = (1 - index[i]) & 3;
  } else if (a == b) {
    for (int i = 0; i < 16; ++i) index[i] = 0;
  }
  out[0] = static_cast<uint8_t>(a & 0xff);
  out[1] = static_cast<uint8_t>(a >> 8);
  out[2] = static_cast<uint8_t>(b & 0xff);
  out[3] = static_cast<uint8_t>(b >> 8);
  for (int k = 0; k < 4; ++k) {
    out[4 + k] = static_cast<uint8_t>(index[4 * k] | index[4 * k + 1] << 2 | index[4 * k + 2] << 4 |
                                      index[4 * k + 3] << 6);
  }
}

}  // namespace

void CBlockCompressor::CompressBlockDxt3(const uint8_t* pixels, uint8_t* block, uint32_t flags) {
  for (int k = 0; k < 8; ++k) {
    int q[2];
    for (int h = 0; h < 2; ++h) {
      uint8_t r, g, b, a;
      ReadPixel(pixels + 4 * (2 * k + h), flags, r, g, b, a);
      // Rounds to the nearest of 16 steps of 17: 8 gives 0, 9 gives 1 and 255 gives 15.
      int v = static_cast<int>(a * 15.0f / 255.0f + 0.5f);
      q[h] = v > 15 ? 15 : v;
    }
    block[k] = static_cast<uint8_t>(q[0] | q[1] << 4);
  }
  ColourSet set;
  BuildColourSet(pixels, flags, set);
  Vec3 start, end;
  t_uEvaluations = 0;
  if (set.n == 1) {
    start = set.colour[0];
    for (int i = 0; i < 16; ++i) set.remap[i] = 0;
  } else if (set.n == 2) {
    // remap already holds 0 and 1, which are also the indices of the two end points, so no fit is
    // needed.
    start = set.colour[0];
    end = set.colour[1];
  } else {
    ClusterFit(set, start, end);
  }
  WriteColourBlock(start, end, set.remap, block + 8);
}

void CBlockCompressor::CompressImageDxt3(uint8_t* blocks, const uint8_t* pixels, uint32_t pitch,
                                         uint32_t count, uint32_t flags) {
  // Four pixels of 4 bytes make a block row of 16 bytes. With a pitch of 64 a band has 4 blocks,
  // and block 5 begins at 1 * 4 * 64 + 1 * 16 = 272.
  const uint32_t perRow = pitch / 16;
  if (perRow == 0) return;
  uint8_t local[64];
  for (uint32_t n = 0; n < count; ++n) {
    const uint8_t* src = pixels + static_cast<size_t>(n / perRow) * 4 * pitch + static_cast<size_t>(n % perRow) * 16;
    for (int row = 0; row < 4; ++row) std::memcpy(local + 16 * row, src + static_cast<size_t>(row) * pitch, 16);
    CompressBlockDxt3(local, blocks + static_cast<size_t>(n) * 16, flags);
  }
}

bool CBlockCompressor::CompressImageDxt3(uint8_t* blocks, size_t nBlockBytes, const uint8_t* pixels,
                                         size_t nPixelBytes, uint32_t pitch, uint32_t count, uint32_t flags) {
  if (!blocks || !pixels || count == 0 || pitch < 16 || pitch % 16 != 0) return false;
  const uint64_t perRow = pitch / 16;
  const uint64_t bands = (count + perRow - 1) / perRow;
  if (static_cast<uint64_t>(count) * 16 > nBlockBytes) return false;
  // The last band is read up to its last block's end.
  const uint64_t lastBlock = (count - 1) % perRow;
  // The last band may be short: pitch 64 and count 5 need 256 + 192 + 16 = 464 bytes, not 512. The
  // sums are 64-bit so that large counts do not wrap, and a refusal comes before anything is
  // written.
  const uint64_t needed = (bands - 1) * 4 * pitch + 3 * static_cast<uint64_t>(pitch) + (lastBlock + 1) * 16;
  if (needed > nPixelBytes) return false;
  CompressImageDxt3(blocks, pixels, pitch, count, flags);
  return true;
}

// Counts for the calling thread's last block alone, and is 0 when that had fewer than three
// colours.
uint32_t CBlockCompressor::LastFitEvaluations() { return t_uEvaluations; }

int32_t CBlockCompressor::DistinctColours(const uint8_t* pixels, uint32_t flags, float* pafWeights, int32_t* panColour) {
  ColourSet set;
  BuildColourSet(pixels, flags, set);
  // Both arrays are optional; one that is given needs room for 16 entries.
  for (int k = 0; k < 16; ++k) {
    if (pafWeights) pafWeights[k] = k < set.n ? set.weight[k] : 0.0f;
    if (panColour) panColour[k] = set.remap[k];
  }
  return set.n;
}

void CompressBlocks(uint8_t* blocks, const uint8_t* pixels, uint32_t pitch, uint32_t count) {
  // Flags of 0 read each pixel's bytes as alpha, red, green, blue.
  CBlockCompressor::CompressImageDxt3(blocks, pixels, pitch, count, 0);
}

bool CompressBlocks(uint8_t* blocks, size_t nBlockBytes, const uint8_t* pixels, size_t nPixelBytes, uint32_t pitch,
                    uint32_t count) {
  return CBlockCompressor::CompressImageDxt3(blocks, nBlockBytes, pixels, nPixelBytes, pitch, count, 0);
}
