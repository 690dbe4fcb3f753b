// Writes the target briefing's art and its eleven texture lists below the
// data root (tools/lib/briefing_art).
#include <cstdio>
#include <string>

#include "tools/lib/briefing_art.h"
#include "tools/lib/chunk_writer.h"
#include "tools/lib/dds_writer.h"

// Writes the art of each kind as image files and then that kind's texture list, all below the data
// root. The first write that fails prevents all later ones and ends the program with 1; a missing
// argument ends it with 2.
int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <data root>\n", argv[0]);
    return 2;
  }
  std::string r = argv[1];
  if (r.back() != '/') r += '/';
  bool ok = true;
  for (int kind = 0; ok && kind < kBriefingArtKinds; ++kind) {
    for (const BriefingArtFile& f : BriefingArtFiles(kind)) ok = ok && WriteFileBytes(r + f.file, WriteDdsPlain(f.image, 7));
    const BriefingArtList list = BriefingArtListOf(kind);
    ok = ok && WriteFileBytes(r + list.path, std::vector<uint8_t>(list.text.begin(), list.text.end()));
  }
  if (!ok) {
    fprintf(stderr, "gen_briefing_art: could not write the briefing art below %s\n", r.c_str());
    return 1;
  }
  return 0;
}
