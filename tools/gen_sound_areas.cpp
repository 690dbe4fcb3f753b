// Writes the sound areas of every demo stage: the common definitions file
// and one sound_area_param.lua per stage folder below lua/stage/, each with
// a river (a line source the camera hears along its bank), a waterfall, a
// wind area and a warning area watching a zone ahead. The shapes move with
// the stage's number so that no two stages sound alike.
#include <dirent.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// Creates or overwrites the file but not its folders, so a missing folder makes it return false.
bool WriteText(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose stands first so the file is closed even after a short write, and because buffered bytes
  // may fail only when flushed there.
  return fclose(f) == 0 && ok;
}

// StageAreas writes these names into each stage's table, so a renamed constant must change in both
// places.
const char kCommon[] =
    "-- Area kinds of sound_area_param_list: 0 and 1 warn of a dinosaur in\n"
    "-- the linked area, 5 a river and 6 a waterfall heard along their points,\n"
    "-- anything else a plain area.\n"
    "SOUND_AREA_WARN_A = 0\n"
    "SOUND_AREA_WARN_B = 1\n"
    "SOUND_AREA_RIVER = 5\n"
    "SOUND_AREA_WATERFALL = 6\n"
    "SOUND_AREA_WIND = 7\n"
    "SOUND_AREA_ZONE = 8\n";

std::string Num(float v) {
  char b[32];
  snprintf(b, sizeof b, "%.1f", double(v));
  return b;
}

// Only n modulo 20 matters: shift runs from -12 to 12 in steps of 6, turn from 0 to 90 degrees.
// For n = 105, shift is -12 and turn is 30.
std::string StageAreas(int n) {
  float shift = float(n % 5) * 6.0f - 12.0f;
  float turn = float(n % 4) * 30.0f;
  std::string s =
      "-- Sound areas: {id, kind, linked id}; shapes by area id.\n"
      "sound_area_param_list = {\n"
      "  { 1, SOUND_AREA_RIVER, -1 },\n"
      "  { 2, SOUND_AREA_WATERFALL, -1 },\n"
      "  { 3, SOUND_AREA_WIND, -1 },\n"
      "  { 4, SOUND_AREA_WARN_A, 5 },\n"
      "  { 5, SOUND_AREA_ZONE, -1 },\n"
      "  { -1, 0, 0 },\n"
      "}\n\n"
      "-- Ellipses: {area id, centre x, centre z, radius x, radius z, degrees}.\n"
      "circle_param_list = {\n";
  s += "  { 3, " + Num(-shift) + ", 20.0, 40.0, 15.0, " + Num(turn) + " },\n";
  s += "  { 4, 0.0, 0.0, 25.0, 25.0, 0.0 },\n  { -1, 0, 0, 0, 0, 0 },\n}\n\n";
  s += "-- Point lists: {area id, x1, z1, x2, z2, ...}.\npoint_param_list = {\n  { 1";
  for (int i = 0; i < 9; ++i) {
    // Nine points from x = -80 to 80, with z swaying up to 8 either side of 35 + shift.
    float x = -80.0f + 20.0f * float(i);
    float z = 35.0f + shift + 8.0f * std::sin(float(i) * 0.8f);
    s += ", " + Num(x) + ", " + Num(z);
  }
  s += " },\n  { 2, " + Num(60.0f + shift) + ", -40.0, " + Num(62.0f + shift) + ", -44.0 },\n";
  // Area 5 is the zone that warning area 4 links to, a square 40 on a side. As in the other
  // tables, a row starting with -1 comes last.
  s += "  { 5, -20.0, -30.0, 20.0, -30.0, 20.0, -70.0, -20.0, -70.0 },\n  { -1 },\n}\n";
  return s;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: gen_sound_areas <data root>\n");
    return 2;
  }
  std::string root = argv[1];
  if (!root.empty() && root.back() != '/') root += '/';
  if (!WriteText(root + "lua/common_lua/common_sound_area_def.lua", kCommon)) {
    fprintf(stderr, "gen_sound_areas: cannot write the common file\n");
    return 1;
  }
  std::string stages = root + "lua/stage/";
  DIR* d = opendir(stages.c_str());
  if (!d) {
    fprintf(stderr, "gen_sound_areas: no %s\n", stages.c_str());
    return 1;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    struct stat st;
    // The dot test drops "." and ".." as well as hidden entries; plain files fail S_ISDIR.
    if (name[0] != '.' && stat((stages + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.push_back(name);
  }
  closedir(d);
  int n = 0;
  for (const std::string& name : names) {
    uint32_t number = 0;
    // Hashing the name keeps a stage's shapes the same whatever order readdir gives. Unsigned
    // overflow simply wraps, and the cast makes bytes above 127 count alike on every platform.
    // "ab" gives 97 * 31 + 98 = 3105, so StageAreas gets 105.
    for (char c : name) number = number * 31 + uint8_t(c);
    if (!WriteText(stages + name + "/sound_area_param.lua", StageAreas(int(number % 1000)))) {
      fprintf(stderr, "gen_sound_areas: cannot write %s\n", name.c_str());
      return 1;
    }
    ++n;
  }
  printf("gen_sound_areas: %d stages\n", n);
  return 0;
}
