/*
 * Turns an RGBA8 image into the bytes of a DDS file, as plain pixels in one of the table's layouts
 * or as DXT blocks. Both writers take the 128-byte header, patch the pixel format into it and
 * append the levels from the largest down, halving the image after each. Plain pixels are packed
 * by the layout's masks; DdsQuantise uses the same packing and then expands the result, so the two
 * agree. Nothing is kept between calls.
 */
#include "tools/lib/dds_writer.h"

#include <algorithm>
#include <cstring>

// The row number is the layout number callers pass, and rows 1, 10 and 11 are also tested by
// number below, so the order is fixed.
const DdsPixelLayout kDdsLayouts[12] = {
    {8, 0, 0xE0, 0x1C, 0x03},
    {8, 0xFF, 0, 0, 0},
    {16, 0, 0xF800, 0x7E0, 0x1F},
    {16, 0, 0x7C00, 0x3E0, 0x1F},
    {16, 0x8000, 0x7C00, 0x3E0, 0x1F},
    {16, 0xF000, 0xF00, 0xF0, 0xF},
    {16, 0, 0xF00, 0xF0, 0xF},
    {32, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF},
    {32, 0, 0xFF0000, 0xFF00, 0xFF},
    {32, 0xC0000000u, 0x3FF00000, 0xFFC00, 0x3FF},
    {8, 0, 0xFF, 0, 0},
    {16, 0xFF00, 0xFF, 0, 0},
};

namespace {

int Shift(uint32_t mask) {
  int s = 0;
  // The test for 0 ends the loop for an absent channel, which has no set bit to find.
  while (mask && !(mask & 1)) {
    mask >>= 1;
    s++;
  }
  return s;
}
uint32_t Max(uint32_t mask) { return mask >> Shift(mask); }

uint32_t Pack(uint8_t c, uint32_t mask) {
  if (!mask) return 0;
  uint32_t m = Max(mask);
  // Rounds to the nearest step: 128 in the five bits of 0xF800 gives (3968 + 127) / 255 = 16,
  // stored as 0x8000.
  return ((c * m + 127) / 255) << Shift(mask);
}
// Up to 8 bits expand by repeating the bit pattern, as GL does for the
// packed types; wider fields round.
uint8_t Unpack(uint32_t word, uint32_t mask) {
  // The mask must not be 0: bits would stay 0 and the loop below would never advance. DdsQuantise
  // tests for that before it calls.
  uint32_t m = Max(mask), v = (word & mask) >> Shift(mask);
  int bits = 0;
  while (m >> bits) bits++;
  if (bits > 8) return static_cast<uint8_t>((v * 255 + m / 2) / m);
  uint32_t out = 0;
  // The value moves to the top of the byte and repeats below it: the five bits 10000 become
  // 10000100, or 132, and a full field becomes 255.
  for (int filled = 0; filled < 8; filled += bits) out |= (v << 8 >> bits) >> filled;
  return static_cast<uint8_t>(out);
}

// Leaves the pixel format's flags, code, bit count and masks at 0 for the writers to fill in.
// Words are copied in host order, so this relies on a little-endian machine.
std::vector<uint8_t> Header(uint32_t w, uint32_t h, uint32_t levels, bool compressed, uint32_t pitch) {
  uint32_t head[32];
  memset(head, 0, sizeof head);
  memcpy(head, "DDS ", 4);
  head[1] = 124;
  head[2] = 0x1007 | (compressed ? 0x80000 : 0x8) | (levels > 1 ? 0x20000 : 0);
  head[3] = h;
  head[4] = w;
  head[5] = pitch;
  head[7] = levels > 1 ? levels : 0;
  head[19] = 32;
  head[27] = 0x1000 | (levels > 1 ? 0x400008 : 0);
  std::vector<uint8_t> out(128);
  memcpy(out.data(), head, 128);
  return out;
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) { memcpy(&out[at], &v, 4); }

uint32_t FullChain(uint32_t w, uint32_t h) {
  uint32_t n = 1;
  while (w > 1 || h > 1) {
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
    n++;
  }
  return n;
}

uint16_t To565(const uint8_t* c) {
  return static_cast<uint16_t>(((c[0] * 31 + 127) / 255) << 11 | ((c[1] * 63 + 127) / 255) << 5 | ((c[2] * 31 + 127) / 255));
}
void From565(uint16_t v, int out[3]) {
  out[0] = ((v >> 11) & 31) * 255 / 31;
  out[1] = ((v >> 5) & 63) * 255 / 63;
  out[2] = (v & 31) * 255 / 31;
}

// One 4x4 block's pixels, edges clamped for images smaller than a block.
void BlockPixels(const DdsImage& img, uint32_t bx, uint32_t by, uint8_t px[16][4]) {
  for (uint32_t j = 0; j < 4; j++)
    for (uint32_t i = 0; i < 4; i++) {
      uint32_t x = std::min(bx * 4 + i, img.width - 1), y = std::min(by * 4 + j, img.height - 1);
      memcpy(px[j * 4 + i], img.At(x, y), 4);
    }
}

// Colour endpoints: the two pixels farthest apart; indices by nearest
// palette colour. With punch-through alpha the three-colour mode is used.
void ColourBlock(const uint8_t px[16][4], bool punch, std::vector<uint8_t>& out) {
  uint8_t lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool transparent = false;
  int far = -1;
  for (int p = 0; p < 16; p++) {
    if (punch && px[p][3] < 128) {
      transparent = true;
      continue;
    }
    // Starting at p itself gives a block with a single opaque pixel its endpoints too: a distance
    // of 0 beats the initial -1. With no opaque pixel both stay black.
    for (int q = p; q < 16; q++) {
      if (punch && px[q][3] < 128) continue;
      int d = 0;
      for (int c = 0; c < 3; c++) d += (px[p][c] - px[q][c]) * (px[p][c] - px[q][c]);
      if (d > far) far = d, memcpy(hi, px[p], 3), memcpy(lo, px[q], 3);
    }
  }
  uint16_t a = To565(hi), b = To565(lo);
  bool four = !transparent;
  // In DXT1 the order of the endpoints selects the mode: a > b means four colours, anything else
  // three colours plus a transparent index 3. The swaps produce the order the block needs.
  if (four && a < b) std::swap(a, b);
  if (!four && a > b) std::swap(a, b);
  int ca[3], cb[3], pal[4][3];
  From565(a, ca);
  From565(b, cb);
  for (int c = 0; c < 3; c++) {
    pal[0][c] = ca[c];
    pal[1][c] = cb[c];
    if (four && a != b) {
      pal[2][c] = (2 * ca[c] + cb[c]) / 3;
      pal[3][c] = (ca[c] + 2 * cb[c]) / 3;
    } else {
      pal[2][c] = (ca[c] + cb[c]) / 2;
      pal[3][c] = 0;
    }
  }
  // Equal endpoints read as three-colour mode, so an opaque pixel must not be given index 3.
  int usable = (four && a != b) ? 4 : 3;
  uint32_t bits = 0;
  for (int p = 0; p < 16; p++) {
    int best = 0;
    if (!four && px[p][3] < 128) {
      best = 3;
    } else {
      int bestErr = 1 << 30;
      for (int k = 0; k < usable; k++) {
        int e = 0;
        for (int c = 0; c < 3; c++) e += (pal[k][c] - px[p][c]) * (pal[k][c] - px[p][c]);
        if (e < bestErr) bestErr = e, best = k;
      }
    }
    bits |= static_cast<uint32_t>(best) << (2 * p);
  }
  out.push_back(a & 0xFF);
  out.push_back(a >> 8);
  out.push_back(b & 0xFF);
  out.push_back(b >> 8);
  for (int i = 0; i < 4; i++) out.push_back((bits >> (8 * i)) & 0xFF);
}

// Four bits per pixel, the first of each pair in the low half; alpha 128 is stored as 8.
void ExplicitAlpha(const uint8_t px[16][4], std::vector<uint8_t>& out) {
  for (int p = 0; p < 16; p += 2)
    out.push_back(static_cast<uint8_t>(((px[p][3] * 15 + 127) / 255) | ((px[p + 1][3] * 15 + 127) / 255) << 4));
}

void InterpolatedAlpha(const uint8_t px[16][4], std::vector<uint8_t>& out) {
  uint8_t lo = 255, hi = 0;
  for (int p = 0; p < 16; p++) lo = std::min(lo, px[p][3]), hi = std::max(hi, px[p][3]);
  int pal[8];
  // The larger value goes first, which selects the eight-level palette: 255 and 0 are followed by
  // 218, 182 and so on. If both are equal, all entries match and the strict comparison below keeps
  // index 0.
  pal[0] = hi;
  pal[1] = lo;
  for (int k = 1; k < 7; k++) pal[k + 1] = ((7 - k) * hi + k * lo) / 7;
  uint64_t bits = 0;
  for (int p = 0; p < 16; p++) {
    int best = 0, bestErr = 1 << 30;
    for (int k = 0; k < 8; k++) {
      int e = std::abs(pal[k] - px[p][3]);
      if (e < bestErr) bestErr = e, best = k;
    }
    bits |= static_cast<uint64_t>(best) << (3 * p);
  }
  out.push_back(hi);
  out.push_back(lo);
  for (int i = 0; i < 6; i++) out.push_back((bits >> (8 * i)) & 0xFF);
}

}  // namespace

DdsImage MakeDdsImage(uint32_t width, uint32_t height, uint32_t rgba) {
  DdsImage img;
  img.width = width;
  img.height = height;
  img.rgba.resize(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i] = rgba >> 24;
    img.rgba[i + 1] = (rgba >> 16) & 0xFF;
    img.rgba[i + 2] = (rgba >> 8) & 0xFF;
    img.rgba[i + 3] = rgba & 0xFF;
  }
  return img;
}

DdsImage DdsHalfImage(const DdsImage& image) {
  DdsImage half = MakeDdsImage(std::max(1u, image.width / 2), std::max(1u, image.height / 2));
  for (uint32_t y = 0; y < half.height; y++)
    for (uint32_t x = 0; x < half.width; x++)
      for (int c = 0; c < 4; c++) {
        // The clamp matters for a side of 1, whose only row or column is read twice. Neither side
        // may be 0, since subtracting 1 would wrap around.
        uint32_t x0 = std::min(2 * x, image.width - 1), x1 = std::min(2 * x + 1, image.width - 1);
        uint32_t y0 = std::min(2 * y, image.height - 1), y1 = std::min(2 * y + 1, image.height - 1);
        int sum = image.At(x0, y0)[c] + image.At(x1, y0)[c] + image.At(x0, y1)[c] + image.At(x1, y1)[c];
        half.At(x, y)[c] = static_cast<uint8_t>((sum + 2) / 4);
      }
  return half;
}

DdsImage DdsQuantise(const DdsImage& image, int layout) {
  const DdsPixelLayout& l = kDdsLayouts[layout];
  DdsImage out = image;
  for (size_t i = 0; i < out.rgba.size(); i += 4) {
    uint8_t* p = &out.rgba[i];
    uint8_t r = l.red ? Unpack(Pack(p[0], l.red), l.red) : 0;
    uint8_t g = l.green ? Unpack(Pack(p[1], l.green), l.green) : 0;
    uint8_t b = l.blue ? Unpack(Pack(p[2], l.blue), l.blue) : 0;
    uint8_t a = l.alpha ? Unpack(Pack(p[3], l.alpha), l.alpha) : 255;
    if (layout == 10 || layout == 11) g = b = r;  // luminance
    if (layout == 1) r = g = b = 0;               // alpha only
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
  }
  return out;
}

std::vector<uint8_t> WriteDdsPlain(const DdsImage& image, int layout, uint32_t levels) {
  const DdsPixelLayout& l = kDdsLayouts[layout];
  if (levels == 0) levels = FullChain(image.width, image.height);
  uint32_t bpp = l.bits / 8;
  std::vector<uint8_t> out = Header(image.width, image.height, levels, false, image.width * bpp);
  // Pixel format flags: 0x1 has alpha, 0x2 alpha only, 0x40 RGB, 0x20000 luminance. Layout 1 gets
  // both alpha flags.
  Put32(out, 80, (l.alpha ? 0x1 : 0) | ((layout == 10 || layout == 11) ? 0x20000 : layout == 1 ? 0x2 : 0x40));
  Put32(out, 88, l.bits);
  Put32(out, 92, l.red);
  Put32(out, 96, l.green);
  Put32(out, 100, l.blue);
  Put32(out, 104, l.alpha);
  DdsImage level = image;
  for (uint32_t n = 0; n < levels; n++) {
    // Padding to four bytes is counted over the level, not per row: 5 x 5 pixels of 8 bits take 25
    // bytes plus 3.
    size_t start = out.size();
    for (size_t i = 0; i < level.rgba.size(); i += 4) {
      const uint8_t* p = &level.rgba[i];
      uint32_t w = Pack(p[0], l.red) | Pack(p[1], l.green) | Pack(p[2], l.blue) | Pack(p[3], l.alpha);
      for (uint32_t k = 0; k < bpp; k++) out.push_back((w >> (8 * k)) & 0xFF);
    }
    while ((out.size() - start) % 4) out.push_back(0);
    level = DdsHalfImage(level);
  }
  return out;
}

uint32_t DdsDxtLevels(uint32_t width, uint32_t height, uint32_t levels) {
  if (levels == 0) levels = FullChain(width, height);
  // The image itself counts whatever its size. For 128 x 64 and a full chain the result is 5,
  // ending at 8 x 4, because the next level would be 4 x 2.
  uint32_t n = 1;
  while (n < levels && std::max(1u, width >> n) >= 4 && std::max(1u, height >> n) >= 4) n++;
  return n;
}

std::vector<uint8_t> WriteDdsDxt(const DdsImage& image, int kind, uint32_t levels) {
  if (levels == 0) levels = FullChain(image.width, image.height);
  uint32_t written = DdsDxtLevels(image.width, image.height, levels);
  uint32_t block = kind == 1 ? 8 : 16;
  // The header states the count asked for, though only the written levels follow; a reader has to
  // stop by the rule of DdsDxtLevels.
  std::vector<uint8_t> out =
      Header(image.width, image.height, levels, true, std::max(1u, (image.width + 3) / 4) * block);
  Put32(out, 80, 4);
  const char code[4] = {'D', 'X', 'T', static_cast<char>('0' + kind)};
  memcpy(&out[84], code, 4);
  DdsImage level = image;
  for (uint32_t n = 0; n < written; n++) {
    for (uint32_t by = 0; by < (level.height + 3) / 4; by++)
      for (uint32_t bx = 0; bx < (level.width + 3) / 4; bx++) {
        uint8_t px[16][4];
        BlockPixels(level, bx, by, px);
        // Alpha comes before colour in a 16-byte block. Only kind 1 lets ColourBlock use the
        // transparent index, as kinds 3 and 5 store alpha separately.
        if (kind == 3) ExplicitAlpha(px, out);
        if (kind == 5) InterpolatedAlpha(px, out);
        ColourBlock(px, kind == 1, out);
      }
    level = DdsHalfImage(level);
  }
  return out;
}
