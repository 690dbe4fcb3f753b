// The sound-output library: an output object whose thread asks a callback
// for the next frames (48 kHz, stereo, 16-bit) and plays them on ALSA's
// "default" device through libasound. Where no device opens it goes on in
// real time into a WAV file or into nothing, as the option says. Nothing
// here blocks the caller: the device is opened on the output thread.
// Also the WAV sink itself, which tests drive frame by frame.
#pragma once
#include <cstdint>
#include <cstdio>

enum KitOutputFallback : uint8_t {
  kKitFallbackNone,  // mix and discard, in real time
  kKitFallbackWav,   // mix into the WAV file
};

struct KitOutputOptions {
  uint8_t fallback;      // KitOutputFallback
  bool try_device;       // false: the fallback from the start (tests)
  bool frame_locked;     // no thread: KitSmpSoundOutput_Step mixes on the caller's
  char wav_path[512];
};

// Where the WAV fallback goes: beside the data root, "<root>.sound_out.wav"
// with the root's trailing slash dropped. false when it does not fit.
bool KitOutputWavPath(const char* data_root, char* out, size_t size);

// Writes interleaved stereo 16-bit frames at 48 kHz; the header's sizes are
// kept right as it goes. The first write that fails (a full disk) is named
// once with its reason; the recording stops there, cut to its last whole
// frame, and the header counts exactly the frames the file holds.
struct KitWavSink {
  bool open;
  bool failed;  // a write failed: nothing more is written
  int fd;
  uint64_t frames;  // whole frames in the file
  char path[512];
};
// False, with one line, when the path does not open or is no regular file.
bool KitWavSink_Open(KitWavSink* sink, const char* path);
void KitWavSink_Write(KitWavSink* sink, const int16_t* stereo, uint32_t frames);
void KitWavSink_Close(KitWavSink* sink);

// Callback on the output thread: fill (buffer, channels, frames); answers
// the frames given.
typedef int32_t (*KitOutputCallback)(void* user, int16_t* buffer, int32_t channels, int32_t frames);

struct KitSmpSoundOutput;
KitSmpSoundOutput* KitSmpSoundOutput_CreateThread(const KitOutputOptions* options);
void KitSmpSoundOutput_SetCallback(KitSmpSoundOutput* out, KitOutputCallback callback, void* user);
bool KitSmpSoundOutput_Start(KitSmpSoundOutput* out);
void KitSmpSoundOutput_Stop(KitSmpSoundOutput* out);
// Frame-locked output: mixes the next frames into the fallback now.
void KitSmpSoundOutput_Step(KitSmpSoundOutput* out, uint32_t frames);
void KitSmpSoundOutput_Destroy(KitSmpSoundOutput* out);
// What the thread ended up on: 0 not started, 1 the device, 2 the WAV
// file, 3 nothing.
int32_t KitSmpSoundOutput_Sink(KitSmpSoundOutput* out);
// The kit's mixer as a callback.
int32_t KitOutputMixCallback(void* user, int16_t* buffer, int32_t channels, int32_t frames);
