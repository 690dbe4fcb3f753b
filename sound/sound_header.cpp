// Header readers check the length they need before every field; nothing is
// read past the given length, and headers whose counts would divide by zero
// or overflow the decoder's channel buffers are refused with a line. The
// frame count of a PCM header never exceeds the whole frames the given bytes
// hold after it.
#include "sound/sound_header.h"

#include <cstdio>
#include <cstring>

namespace {
// Reads n bytes with the highest first: 01 02 gives 258. It has no length check, so each caller
// makes sure the bytes are there, and n may be at most 4, or the first bytes are shifted out.
uint32_t Be(const uint8_t* p, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}
// The same for lowest byte first, walking down from the last byte: 44 AC in hexadecimal gives
// 0xAC44 = 44100. Testing i before lowering it lets the unsigned counter end at 0.
uint32_t Le(const uint8_t* p, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = n; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

// The first tag at positions 0 .. length - 4, or -1.
int64_t FindTag(const uint8_t* p, size_t length, const char* tag) {
  // Written as i + 4 <= length because length - 4 would wrap to a huge number for fewer than 4
  // bytes.
  for (size_t i = 0; i + 4 <= length; ++i) {
    if (memcmp(p + i, tag, 4) == 0) return int64_t(i);
  }
  return -1;
}

// Returns 0 so that a reader can refuse in one statement. KADB_DecodeHeader accepts positive
// results only, so the handle's state becomes 0.
int32_t Refuse(const char* reader, const char* reason) {
  fprintf(stderr, "%s: %s\n", reader, reason);
  return 0;
}

int32_t ReadKad(KadbHandle* h, const uint8_t* p, size_t n) {
  KadbHeader& k = h->header;
  if (n < 16) return Refuse("KADB_DecodeHeaderKad", "header shorter than 16 bytes");
  // The header ends at c + 4. The optional fields below therefore need two tests: n says that the
  // bytes were given, c that they belong to the header. The field at 16 ends at 18, hence n >= 18
  // and c >= 14.
  uint32_t c = Be(p + 2, 2);
  k.encoding_type = p[4];
  bool kam = k.encoding_type >= 5;
  if (kam && !h->has_kam_decoder) {
    fprintf(stderr, "E1060101 KADB_DecodeHeaderKad: can't play KAM data by this handle\n");
    return -1;
  }
  k.block_size = p[5];
  k.bits_per_sample = p[6];
  k.channels = p[7];
  k.sample_rate = Be(p + 8, 4);
  k.total_samples = Be(p + 12, 4);
  if (n >= 18 && c >= 14) k.cutoff = Be(p + 16, 2);
  if (n >= 20 && c >= 16) {
    k.version = p[18];
    k.flags = p[19];
  }
  bool v4 = k.version == 4;
  if (v4 && n >= 32 && c >= 28) {
    k.initial[0] = uint16_t(Be(p + 24, 2));
    // The middle two are crossed on purpose of layout: bytes 24 and 28 fill entries 0 and 1, bytes
    // 26 and 30 entries 2 and 3.
    k.initial[1] = uint16_t(Be(p + 28, 2));
    k.initial[2] = uint16_t(Be(p + 26, 2));
    k.initial[3] = uint16_t(Be(p + 30, 2));
  }
  k.header_length = c + 4;
  // KAM takes fixed sizes in place of the header's own: two channels give blocks of 384 bytes with
  // 96 samples. It returns here, so its loop and "AINF" fields stay zero.
  if (kam) {
    k.kind = kKadbKam;
    k.bits_per_sample = 8;
    k.block_size = uint32_t(k.channels) * 192;
    k.samples_per_block = 96;
    k.cutoff = 0;
    return int32_t(k.header_length);
  }
  k.kind = kKadbKad;
  if (k.block_size == 0) return Refuse("KADB_DecodeHeaderKad", "block size 0");
  if (k.channels == 0) return Refuse("KADB_DecodeHeaderKad", "no channels");
  if (k.bits_per_sample) {
    // Signed, so that a block of 1 byte gives -8 and then 0 samples instead of a wrapped count. A
    // block of 18 bytes at 4 bits gives (144 - 16) / 4 = 32 samples.
    int32_t bits = int32_t(k.block_size) * 8 - 16;
    k.samples_per_block = bits > 0 ? uint32_t(bits) / k.bits_per_sample : 0;
  }
  uint32_t loop = v4 ? 32 : 20;
  if (n >= (v4 ? 60u : 48u) && c >= (v4 ? 56u : 44u)) {
    k.loop.alignment = int16_t(Be(p + loop, 2));
    k.loop.flag = uint16_t(Be(p + loop + 2, 2));
    // With any other flag the loop points keep the zeros set by KADB_DecodeHeader, and
    // KADB_GetLoopSamples reports 0 and 0.
    if (k.loop.flag == 1) {
      k.loop.type = uint16_t(Be(p + loop + 6, 2));
      k.loop.start_sample = Be(p + loop + 8, 4);
      k.loop.start_byte = Be(p + loop + 12, 4);
      k.loop.end_sample = Be(p + loop + 16, 4);
      k.loop.end_byte = Be(p + loop + 20, 4);
    }
  }
  // The "AINF" block moves 20 bytes when the loop block is in use; its last
  // field lies 32 bytes in, which the minimum length alone does not cover.
  size_t ainf = v4 ? 36 : 24;
  // Any non-zero flag moves the block, not just 1. For version 4 it then starts at 56 and needs 88
  // bytes, more than the 72 of the minimum.
  if (n >= loop + 4 && Be(p + loop + 2, 2) != 0) ainf += 20;
  if (n >= (v4 ? 72u : 60u) && c >= (v4 ? 68u : 56u) && ainf + 32 <= n && Be(p + ainf, 4) == 0x41494E46u) {
    k.ainf.present = 1;
    k.ainf.size = Be(p + ainf + 4, 4);
    memcpy(k.ainf.raw, p + ainf + 8, 16);
    k.ainf.values[0] = uint16_t(Be(p + ainf + 24, 2));
    k.ainf.values[1] = uint16_t(Be(p + ainf + 28, 2));
    k.ainf.values[2] = uint16_t(Be(p + ainf + 30, 2));
  }
  return int32_t(k.header_length);
}

// The last step of every PCM reader. Files whose header promises more
// frames than follow it are common (a header written before the recording
// ended, or a streaming length of all ones), so the count becomes the
// frames present, with a line; nothing present at all is refused.
int32_t BoundToData(const char* reader, KadbHeader& k, size_t n) {
  // Must precede the subtraction below, which would wrap for a header longer than the data.
  if (k.header_length > n) return Refuse(reader, "audio data starts past the end of the file");
  // Never 0, since every caller has settled on 1 or 2 channels and on 8 or 16 bits by now.
  size_t frame_bytes = size_t(k.bits_per_sample / 8) * k.channels;
  size_t present = (n - k.header_length) / frame_bytes;
  // With 1044 bytes, a 44-byte header and 16-bit stereo, 1000 / 4 = 250 frames are present, so a
  // promise of 300 becomes 250. A header that itself promises 0 frames passes even with no audio
  // after it.
  if (k.total_samples > present) {
    if (present == 0) return Refuse(reader, "no whole frame of audio after the header");
    fprintf(stderr, "%s: header gives %u frames, the file holds %zu; taking those\n", reader, unsigned(k.total_samples),
            present);
    k.total_samples = uint32_t(present);
  }
  return int32_t(k.header_length);
}

// Sets samples_per_block to 1, so a reader that needs another value, as 4-bit WAV does, has to
// write it after this call.
void SetPcm(KadbHeader& k, uint8_t kind, uint8_t bits) {
  k.kind = kind;
  k.encoding_type = kKadbEncodingPcm;
  k.bits_per_sample = bits;
  k.samples_per_block = 1;
}

int32_t ReadKpsd(KadbHandle* h, const uint8_t* p, size_t n) {
  KadbHeader& k = h->header;
  if (n < 44) return Refuse("KADB_DecodeHeaderKpsd", "header shorter than 44 bytes");
  // The length is stored in units of 16 bytes, so 3, for 48 bytes, is the smallest value to pass
  // the test below.
  k.header_length = uint32_t(p[7]) * 16;
  if (k.header_length < 44) return Refuse("KADB_DecodeHeaderKpsd", "header length below 44");
  k.channels = uint8_t((p[9] & 3) + 1);
  // The decoder de-interleaves into two channel buffers.
  if (k.channels > 2) return Refuse("KADB_DecodeHeaderKpsd", "more than 2 channels");
  k.sample_rate = Le(p + 42, 2);
  k.total_samples = Le(p + 12, 4) / 2;
  // An unknown code keeps kKadbSubNone and is not refused. KADB_DecodePcm reads this kind as
  // 16-bit little-endian whatever the sub-format.
  switch (p[8]) {
    case 0: k.sub_format = kKadbLinear16; break;
    case 1: k.sub_format = kKadbLinear8; break;
    case 2:
    case 3: k.sub_format = kKadbThirdCoding; break;
    default: break;
  }
  SetPcm(k, kKadbKpsd, 16);
  k.block_size = 2;
  return BoundToData("KADB_DecodeHeaderKpsd", k, n);
}

int32_t ReadWav(KadbHandle* h, const uint8_t* p, size_t n) {
  const char* fn = "KADB_DecodeHeaderWav";
  KadbHeader& k = h->header;
  int64_t fmt = FindTag(p, n, "fmt ");
  int64_t data = FindTag(p, n, "data");
  if (fmt < 0 || data < 0) return Refuse(fn, "no \"fmt \" or \"data\" chunk");
  if (fmt % 4 != 0) return Refuse(fn, "\"fmt \" chunk not on a 4-byte boundary");
  if (size_t(fmt) + 24 > n || size_t(data) + 8 > n) return Refuse(fn, "chunk past the end");
  const uint8_t* f = p + fmt;
  // The tag is compared as signed: 0 and 1 pass and 2 is refused, while 0xFFFE, the extensible
  // format, reads as -2 and passes.
  if (int16_t(Le(f + 8, 2)) > 1) return Refuse(fn, "compressed format tag");
  k.channels = f[10];
  k.sample_rate = Le(f + 12, 4);
  uint32_t align = f[20];
  k.bits_per_sample = f[22];
  uint32_t size = Le(p + data + 4, 4);
  k.header_length = uint32_t(data) + 8;
  // Has to come before size / align. A data size of 4000 with 4-byte frames then gives 1000
  // frames.
  if (k.bits_per_sample == 0 || align == 0) return Refuse(fn, "bits or block size 0");
  if (k.channels == 0 || k.channels > 2) return Refuse(fn, "channels not 1 or 2");
  if (k.sample_rate == 0) return Refuse(fn, "sample rate 0");
  SetPcm(k, kKadbWav, k.bits_per_sample);
  k.block_size = align;
  k.total_samples = size / align;
  switch (k.bits_per_sample) {
    case 16: k.sub_format = kKadbLinear16; break;
    case 8: k.sub_format = kKadbLinear8; break;
    case 4:
      k.sub_format = kKadbThirdCoding;
      // For 4-bit audio the count is in 2-byte words per channel, so the bits become 16 to make
      // BoundToData measure in the same unit: 400 bytes of stereo give 100. The header is
      // accepted, but KADB_DecodePcm turns the audio down.
      k.block_size = uint32_t(k.channels) * 2;
      k.samples_per_block = 4;
      k.total_samples = size / 2 / k.channels;
      k.bits_per_sample = 16;
      break;
    default: return Refuse(fn, "bits per sample not 4, 8 or 16");
  }
  return BoundToData(fn, k, n);
}

int32_t ReadAiff(KadbHandle* h, const uint8_t* p, size_t n) {
  const char* fn = "KADB_DecodeHeaderAiff";
  KadbHeader& k = h->header;
  if (n < 4096) return Refuse(fn, "file shorter than 4096 bytes");
  // The FORM size leaves out the first 8 bytes, so this is size + 8, the end of the whole form. In
  // 64 bits the sum cannot wrap.
  uint64_t end = 12 + uint64_t(Be(p + 4, 4)) - 4;
  bool comm = false;
  bool ssnd = false;
  uint64_t start = 0;
  uint64_t pos = 12;
  while (pos < end && pos + 8 <= n && !(comm && ssnd)) {
    const uint8_t* c = p + pos;
    uint32_t size = Be(c + 4, 4);
    if (!comm && memcmp(c, "COMM", 4) == 0) {
      if (size < 18 || pos + 8 + 18 > n) return Refuse(fn, "short \"COMM\" chunk");
      comm = true;
      k.channels = uint8_t(Be(c + 8, 2));
      k.total_samples = Be(c + 10, 4);
      k.bits_per_sample = uint8_t(Be(c + 14, 2));
      // The 80-bit rate: a shift of the top mantissa bits by the exponent;
      // the shift is taken mod 32 unsigned, so odd exponents cannot make it
      // negative.
      uint32_t exponent = 0x4000u + c[17];
      uint32_t mantissa = Be(c + 18, 2);
      // The shift is 0 for exponent 0x400E: mantissa 0xAC44 is 44100. With 0x400D the same
      // mantissa is shifted by 1 and gives 22050.
      k.sample_rate = mantissa >> ((16398u - exponent) & 31u);
    } else if (!ssnd && memcmp(c, "SSND", 4) == 0) {
      if (pos + 8 + 4 > n) return Refuse(fn, "short \"SSND\" chunk");
      ssnd = true;
      // The samples follow the 8-byte chunk head, the offset field and the block-size field, 16
      // bytes in all, and then the offset itself.
      start = pos + 16 + Be(c + 8, 4);
    }
    // Chunks are padded to an even length, so one of 5 bytes takes 8 + 5 + 1 = 14. Each step is at
    // least 8, so even empty chunks cannot stall the loop.
    pos += 8 + uint64_t(size) + (size & 1);
  }
  if (!comm || !ssnd) return Refuse(fn, "no \"COMM\" or \"SSND\" chunk");
  if (k.channels == 0 || k.bits_per_sample == 0) return Refuse(fn, "channels or bits 0");
  if (k.channels > 2) return Refuse(fn, "more than 2 channels");
  if (k.bits_per_sample != 8 && k.bits_per_sample != 16) return Refuse(fn, "bits per sample not 8 or 16");
  // Checked before the 16 bits are taken, which could bring an offset far
  // past the end back inside the file.
  if (start > n) return Refuse(fn, "\"SSND\" data starts past the end of the file");
  k.header_length = uint32_t(start & 0xFFFF);
  if (k.header_length < 1) return Refuse(fn, "data start 0");
  SetPcm(k, kKadbAiff, k.bits_per_sample);
  k.sub_format = k.bits_per_sample == 8 ? kKadbLinear8 : kKadbLinear16;
  k.block_size = uint32_t(k.channels) * k.bits_per_sample / 8;
  return BoundToData(fn, k, n);
}

int32_t ReadAu(KadbHandle* h, const uint8_t* p, size_t n) {
  const char* fn = "KADB_DecodeHeaderAu";
  KadbHeader& k = h->header;
  if (n < 24) return Refuse(fn, "header shorter than 24 bytes");
  uint32_t offset = Be(p + 4, 4);
  // Tested on the full offset, before the lower 16 bits are taken.
  if (offset > n) return Refuse(fn, "data offset past the end");
  k.header_length = offset & 0xFFFF;
  if (k.header_length < 1) return Refuse(fn, "data offset 0");
  uint32_t size = Be(p + 8, 4);
  uint32_t bits;
  switch (Be(p + 12, 4)) {
    case 1: k.sub_format = kKadbThirdCoding; bits = 8; break;
    case 2: k.sub_format = kKadbLinear8; bits = 8; break;
    case 3: k.sub_format = kKadbLinear16; bits = 16; break;
    default: return Refuse(fn, "encoding not mu-law, 8-bit or 16-bit linear");
  }
  k.sample_rate = Be(p + 16, 4);
  k.channels = p[23];
  if (k.channels == 0 || k.channels > 2) return Refuse(fn, "channels not 1 or 2");
  SetPcm(k, kKadbAu, uint8_t(bits));
  // A size of all ones gives a very large count here, which BoundToData then cuts to the frames
  // present.
  k.total_samples = bits == 8 ? size / k.channels : size / 2 / k.channels;
  k.block_size = bits * k.channels / 8;
  return BoundToData(fn, k, n);
}

// Expands one mu-law byte, which is stored inverted: 4 bits of value, 3 of shift and a sign. 0xFF
// gives 132 - 132 = 0; 0x00 gives 252 << 7 = 32256, and so 132 - 32256 = -32124.
int16_t MuLaw(uint8_t u) {
  u = uint8_t(~u);
  int32_t t = ((u & 0x0F) << 3) + 0x84;
  t <<= (u & 0x70) >> 4;
  return int16_t((u & 0x80) ? 0x84 - t : t - 0x84);
}
}  // namespace

// Picks a reader by the leading bytes and returns the header length when accepted, 0 when a reader
// refuses, and -1 for no handle, no data, an unknown header or KAM without its decoder.
int32_t KADB_DecodeHeader(KadbHandle* handle, const void* data, size_t length) {
  if (!handle) {
    fprintf(stderr, "KADB_DecodeHeader: no handle\n");
    return -1;
  }
  // The only field kept from the caller; the memset clears the rest, including any input buffer,
  // so KADB_SetInputBuffer has to come after this call.
  uint8_t kam = handle->has_kam_decoder;
  memset(handle, 0, sizeof *handle);
  handle->has_kam_decoder = kam;
  handle->header.kind = kKadbNone;
  handle->header.sub_format = kKadbSubNone;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || length < 1) {
    fprintf(stderr, "KADB_DecodeHeader: no data\n");
    return -1;
  }
  int32_t result = -1;
  if (p[0] == 0x80) {
    result = ReadKad(handle, p, length);
  } else if (length >= 4 && memcmp(p, "KPSD", 4) == 0) {
    result = ReadKpsd(handle, p, length);
  } else if (length >= 12 && memcmp(p, "RIFF", 4) == 0 && memcmp(p + 8, "WAVE", 4) == 0) {
    result = ReadWav(handle, p, length);
  } else if (length >= 12 && memcmp(p, "FORM", 4) == 0 && memcmp(p + 8, "AIFF", 4) == 0) {
    result = ReadAiff(handle, p, length);
  } else if (length >= 4 && (memcmp(p, ".snd", 4) == 0 || memcmp(p, ".sd\0", 4) == 0)) {
    result = ReadAu(handle, p, length);
  } else {
    fprintf(stderr, "KADB_DecodeHeader: no known sound header in %zu bytes\n", length);
  }
  // A refused header may leave some fields filled in, so the state, not the fields, tells whether
  // they can be used.
  handle->state = result > 0 ? 1 : 0;
  return result;
}

uint32_t KADB_GetStat(const KadbHandle* handle) { return handle ? handle->state : 0; }

void KADB_SetInputBuffer(KadbHandle* handle, const void* buffer, size_t bytes) {
  if (!handle) return;
  const KadbHeader& k = handle->header;
  // Keeps the pointer without copying, so the buffer must outlive its use through the handle.
  handle->input = static_cast<const uint8_t*>(buffer);
  // KAD counts whole blocks, the other kinds whole frames: 4096 bytes of 16-bit stereo make 1024
  // units. A remainder is dropped, and an empty header gives 0 units.
  uint32_t unit = k.kind == kKadbKad ? k.block_size : uint32_t(k.bits_per_sample / 8) * k.channels;
  handle->input_units = unit ? uint32_t(bytes / unit) : 0;
  memset(handle->progress, 0, sizeof handle->progress);
}

int32_t KADB_FindRiff(const void* data, size_t length, uint32_t* offset) {
  int64_t at = data ? FindTag(static_cast<const uint8_t*>(data), length, "RIFF") : -1;
  // A miss also stores 0, which is a valid position for a hit, so callers have to test the return
  // value.
  if (offset) *offset = at < 0 ? 0 : uint32_t(at);
  return at < 0 ? -1 : 0;
}

void KADB_GetLoopSamples(const KadbHandle* handle, uint32_t* start, uint32_t* end) {
  uint32_t s = 0;
  uint32_t e = 0;
  if (handle && handle->header.loop.flag == 1) {
    // The remainder keeps its sign: 2100 gives 52, so a start of 10052 becomes 10000, while -10
    // moves both points up by 10.
    int32_t a = handle->header.loop.alignment % 2048;
    s = handle->header.loop.start_sample - uint32_t(a);
    e = handle->header.loop.end_sample - uint32_t(a);
  }
  if (start) *start = s;
  if (end) *end = e;
}

// Takes the whole file, header included, and writes interleaved samples, so out needs room for
// max_frames times the channels.
int32_t KADB_DecodePcm(const KadbHandle* handle, const void* file, size_t length, int16_t* out,
                       uint32_t max_frames) {
  if (!handle || !file || !out) {
    fprintf(stderr, "KADB_DecodePcm: no handle, file or output\n");
    return -1;
  }
  const KadbHeader& k = handle->header;
  if (handle->state != 1 || k.kind == kKadbNone) {
    fprintf(stderr, "KADB_DecodePcm: the handle holds no header that was accepted\n");
    return -1;
  }
  if (k.kind == kKadbKad || k.kind == kKadbKam) {
    fprintf(stderr, "KADB_DecodePcm: %s audio is not decoded by this kit\n", k.kind == kKadbKad ? "KAD" : "KAM");
    return -1;
  }
  if (k.channels == 0 || k.channels > 2) {
    fprintf(stderr, "KADB_DecodePcm: %u channels\n", unsigned(k.channels));
    return -1;
  }
  // Checked again because this length need not be the one given to KADB_DecodeHeader; the
  // subtraction below relies on it.
  if (k.header_length > length) {
    fprintf(stderr, "KADB_DecodePcm: %zu bytes, shorter than the %u-byte header\n", length, unsigned(k.header_length));
    return -1;
  }
  if (k.kind == kKadbWav && k.sub_format == kKadbThirdCoding) {
    fprintf(stderr, "KADB_DecodePcm: 4-bit WAV audio is not decoded by this kit\n");
    return -1;
  }
  const uint8_t* p = static_cast<const uint8_t*>(file) + k.header_length;
  size_t bytes = length - k.header_length;
  bool wide = k.kind == kKadbKpsd || k.sub_format == kKadbLinear16;
  size_t frame_bytes = size_t(wide ? 2 : 1) * k.channels;
  size_t frames = bytes / frame_bytes;
  // The smallest of the frames present, the header's count and the caller's limit wins, so neither
  // buffer is overrun.
  if (frames > k.total_samples) frames = k.total_samples;
  if (frames > max_frames) frames = max_frames;
  size_t count = frames * k.channels;
  for (size_t i = 0; i < count; ++i) {
    int16_t s;
    if (wide) {
      bool big = k.kind == kKadbAiff || k.kind == kKadbAu;
      s = int16_t(big ? Be(p + 2 * i, 2) : Le(p + 2 * i, 2));
    } else if (k.sub_format == kKadbThirdCoding) {
      // Only AU mu-law gets here, as the first kind is always wide and 4-bit WAV was turned down
      // above.
      s = MuLaw(p[i]);
    } else if (k.kind == kKadbWav) {
      s = int16_t((int32_t(p[i]) - 128) * 256);  // WAV 8-bit is unsigned
    } else {
      // AIFF and AU bytes are signed, so 0x80 becomes -32768 with no offset taken off first.
      s = int16_t(int8_t(p[i]) * 256);
    }
    out[i] = s;
  }
  // Counts frames, not samples: 100 stereo frames mean 200 values in out.
  return int32_t(frames);
}
