// Sound-file headers: the recogniser that reads the header at the start of a
// waveform (KAD, KAM, KPSD, WAV, AIFF, AU) into a decoder handle, and the
// decoders of the PCM kinds into 16-bit samples. The KAD and KAM codecs are
// not ours: their headers are read, their audio is refused.
#pragma once
#include <cstddef>
#include <cstdint>

enum KadbKind : uint8_t {
  kKadbKad = 0,
  kKadbWav = 1,
  kKadbKpsd = 2,
  kKadbAiff = 3,
  kKadbAu = 4,
  kKadbKam = 10,
  kKadbNone = 255,
};

enum KadbSubFormat : uint8_t {
  kKadbLinear16 = 0,
  kKadbLinear8 = 1,
  kKadbThirdCoding = 2,  // WAV 4-bit, AU mu-law, KPSD formats 2-3
  kKadbSubNone = 255,
};

enum : uint8_t { kKadbEncodingPcm = 255 };  // encoding type of the PCM kinds

struct KadbLoop {
  int16_t alignment;
  uint16_t flag;  // 1: the loop holds
  uint16_t type;
  uint32_t start_sample;
  uint32_t start_byte;
  uint32_t end_sample;
  uint32_t end_byte;
};

struct KadbAinf {
  uint8_t present;
  uint32_t size;
  uint8_t raw[16];
  uint16_t values[3];
};

struct KadbHeader {
  uint8_t encoding_type;
  uint8_t bits_per_sample;
  uint8_t channels;
  uint32_t block_size;  // bytes
  uint32_t sample_rate;
  uint32_t total_samples;  // per channel
  uint32_t samples_per_block;
  uint32_t cutoff;
  uint8_t version;
  uint8_t flags;
  uint16_t initial[4];
  KadbLoop loop;
  KadbAinf ainf;
  uint8_t kind;        // KadbKind
  uint8_t sub_format;  // KadbSubFormat
  uint32_t header_length;
};

struct KadbHandle {
  uint32_t state;
  uint8_t has_kam_decoder;  // set by the owner before decoding the header
  KadbHeader header;
  uint16_t key[3];
  const uint8_t* input;
  uint32_t input_units;  // blocks (KAD) or frames
  uint32_t progress[4];
};

// Header length, 0 when a reader refuses the data, -1 for foreign data (and
// KAM data on a handle without a KAM decoder); every refusal logs one line.
// A PCM header's total samples are at most the whole frames in the given
// bytes after it (a line says so when the header promised more), so data
// given without its audio is refused unless its count is 0.
int32_t KADB_DecodeHeader(KadbHandle* handle, const void* data, size_t length);
uint32_t KADB_GetStat(const KadbHandle* handle);
void KADB_SetInputBuffer(KadbHandle* handle, const void* buffer, size_t bytes);
// The first "RIFF" in data: 0 with its offset, else -1 with offset 0.
int32_t KADB_FindRiff(const void* data, size_t length, uint32_t* offset);
// KAD loop points less the alignment; both 0 without a loop.
void KADB_GetLoopSamples(const KadbHandle* handle, uint32_t* start, uint32_t* end);

// Decodes the audio after the header (file is the whole waveform) into
// interleaved 16-bit samples, at most max_frames frames; the frames written,
// or -1 with a line naming the reason.
int32_t KADB_DecodePcm(const KadbHandle* handle, const void* file, size_t length, int16_t* out,
                       uint32_t max_frames);
