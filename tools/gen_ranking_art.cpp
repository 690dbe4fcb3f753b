// Writes the ranking sheet and the staff roll's sprites and closing picture
// (tools/lib/ranking_art), and the two texture lists that name them.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tools/lib/chunk_writer.h"
#include "tools/lib/dds_writer.h"
#include "tools/lib/ranking_art.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <data root>\n", argv[0]);
    return 2;
  }
  std::string r = argv[1];
  if (r.back() != '/') r += '/';
  std::map<std::string, std::string> lists;
  bool ok = true;
  for (const RankingArtFile& f : RankingArtFiles()) {
    ok = ok && WriteFileBytes(r + f.file, WriteDdsPlain(f.image, 7));
    lists[f.list] += "  { \"" + std::to_string(f.number) + "\", \"" + f.file + "\" },\n";
  }
  for (const auto& l : lists) {
    std::string text = "-- Texture numbers of " + l.first + ".\n\ntexture_list = {\n" + l.second + "  { \"end\" },\n}\n";
    ok = ok && WriteFileBytes(r + l.first, std::vector<uint8_t>(text.begin(), text.end()));
  }
  if (!ok) {
    fprintf(stderr, "gen_ranking_art: could not write the ranking art below %s\n", r.c_str());
    return 1;
  }
  return 0;
}
