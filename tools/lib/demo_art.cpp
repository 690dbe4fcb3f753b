/*
 * Generates the demo's font sheets, credit sheet, scene lists and texture lists below a data root.
 * WriteDemoArt drives it all and stops at the first write that fails, leaving the files already
 * written in place. The scene table feeds the master scene list, the Lua files of each scene and
 * the stage texture lists, so one entry there reaches all three. Images are drawn in memory first,
 * then packed by the DDS writer; the credit sheet takes its positions from CreditSpriteRect, so
 * drawing and lookup share one layout.
 */
#include "tools/lib/demo_art.h"

#include <cstdio>

#include "tools/lib/bitmap_font.h"
#include "tools/lib/chunk_writer.h"
#include "tools/lib/demo_models.h"
#include "tools/lib/effect_art.h"

// Each row gives file, cell width and height, glyph and outline colours and the compact flag
// passed on to DrawFontText. The last sheet has 64 x 64 cells despite its name, so its image is
// 512 x 1024.
const FontSheetRow kFontSheets[10] = {
    {"ASCII_font8x8.dds", 8, 8, 0xFFFFFFFF, 0, true},
    {"ASCII_font8x8_black.dds", 8, 8, 0xFFFFFFFF, 0x000000FF, true},
    {"ASCII_font8x16.dds", 8, 16, 0xFFFFFFFF, 0, false},
    {"ASCII_font8x16_black.dds", 8, 16, 0xFFFFFFFF, 0x000000FF, false},
    {"ASCII_font16x16.dds", 16, 16, 0xFFFFFFFF, 0x000000FF, true},
    {"ASCII_font16x32.dds", 16, 32, 0xFFFFFFFF, 0x000000FF, false},
    {"ASCII_font16x32_white.dds", 16, 32, 0x000000FF, 0xFFFFFFFF, false},
    {"ASCII_font32x32.dds", 32, 32, 0xFFFFFFFF, 0x000000FF, false},
    {"ASCII_font32x32_white.dds", 32, 32, 0x000000FF, 0xFFFFFFFF, false},
    {"ASCII_font128x128.dds", 64, 64, 0xFFFFFFFF, 0x000000FF, false},
};

// Each name becomes a directory and part of several file names, and its start selects the light
// set in LookOf. Its place must match kDemoSceneNames.
const char* const kDemoScenes[] = {"jungle_a_01", "jungle_a_02", "jungle_a_03", "jungle_b_01", "jungle_b_02",
                                   "jungle_b_03", "meadow_01",   "meadow_02",   "meadow_03",   "ruins_01",
                                   "ruins_02",    "ruins_03",    "final_01",    "bonus_01",    "bonus_02",    "bonus_03"};
const int kDemoSceneCount = sizeof kDemoScenes / sizeof kDemoScenes[0];
const char* const kDemoSceneNames[] = {"JUNGLE A-1", "JUNGLE A-2", "JUNGLE A-3", "JUNGLE B-1", "JUNGLE B-2",
                                       "JUNGLE B-3", "MEADOW 1",   "MEADOW 2",   "MEADOW 3",   "RUINS 1",
                                       "RUINS 2",    "RUINS 3",    "FINAL",      "BONUS 1",    "BONUS 2",
                                       "BONUS 3"};
// Compares only the counts; a display name in the wrong place would still compile.
static_assert(sizeof kDemoSceneNames / sizeof kDemoSceneNames[0] == sizeof kDemoScenes / sizeof kDemoScenes[0],
              "every demo scene has a name");

// An unknown scene gives an empty string, not null, so the result can be used as text without a
// test.
const char* DemoSceneName(const std::string& scene) {
  for (int i = 0; i < kDemoSceneCount; i++)
    if (scene == kDemoScenes[i]) return kDemoSceneNames[i];
  return "";
}

namespace {


bool WriteText(const std::string& path, const std::string& text) {
  return WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A card: a coloured panel with a frame and a centred caption.
DdsImage LabelImage(const char* caption, uint32_t w, uint32_t h, uint32_t background) {
  DdsImage img = MakeDdsImage(w, h, background);
  FillRect(img, 0, 0, w, 2, 0xFFFFFFFF);
  FillRect(img, 0, h - 2, w, 2, 0xFFFFFFFF);
  FillRect(img, 0, 0, 2, h, 0xFFFFFFFF);
  FillRect(img, w - 2, 0, 2, h, 0xFFFFFFFF);
  int len = 0;
  while (caption[len]) len++;
  // The caption shares the width less 8, with square cells of at most 16 pixels: on a 128-pixel
  // card "JUNGLE A 01" gets 120 / 11 = 10, while "AIM" is held to 16. An empty caption divides by
  // 1.
  int cell = static_cast<int>(w - 8) / (len ? len : 1);
  if (cell > 16) cell = 16;
  if (cell > static_cast<int>(h) - 4) cell = static_cast<int>(h) - 4;
  DrawFontText(img, (static_cast<int>(w) - cell * len) / 2, (static_cast<int>(h) - cell) / 2, cell, cell, caption,
               0xFFFFFFFF, 0x000000FF);
  return img;
}

// One texture list: rows of {number, file}, each file a label card.
struct ListTexture {
  uint32_t number;
  std::string file;     // below the data root
  std::string caption;
  uint32_t background;  // 0xRRGGBBAA
  bool dxt;             // DXT1 rather than 32-bit
};

// The cards are written while the rows are gathered and the list itself last, so a failed card
// leaves its list unwritten. Paths are simply joined, so r must already end in a slash.
bool WriteTextureList(const std::string& r, const std::string& list, const std::vector<ListTexture>& rows) {
  std::string text = "-- Texture numbers of " + list + ".\n\ntexture_list = {\n";
  for (const ListTexture& t : rows) {
    text += "  { \"" + std::to_string(t.number) + "\", \"" + t.file + "\" },\n";
    if (t.caption.empty()) continue;  // drawn by another generator
    DdsImage img = LabelImage(t.caption.c_str(), 128, 64, t.background);
    // Levels 0 asks for the full mip chain in both formats; the DXT1 file of a 128 x 64 card holds
    // only the five levels down to 8 x 4.
    if (!WriteFileBytes(r + t.file, t.dxt ? WriteDdsDxt(img, 1, 0) : WriteDdsPlain(img, 7, 0))) return false;
  }
  return WriteText(r + list, text + "  { \"end\" },\n}\n");
}

struct SceneLook {
  const char* prefix;
  float ambient[3];
  float sun[3];
  float fog[5];  // start, end, red, green, blue
};
// LookOf takes the first row whose prefix fits and falls back on the first row of all, so a scene
// with an unlisted prefix looks like the jungle.
const SceneLook kLooks[] = {
    // Light sets are drawn at intensity 2: suns at about half strength keep lit colours in range.
    {"jungle", {0.25f, 0.3f, 0.25f}, {0.45f, 0.5f, 0.4f}, {20, 120, 0.35f, 0.45f, 0.3f}},
    {"meadow", {0.35f, 0.35f, 0.3f}, {0.55f, 0.52f, 0.45f}, {40, 200, 0.7f, 0.8f, 0.9f}},
    {"ruins", {0.3f, 0.28f, 0.26f}, {0.5f, 0.45f, 0.4f}, {30, 150, 0.6f, 0.55f, 0.5f}},
    {"bonus", {0.4f, 0.4f, 0.4f}, {0.5f, 0.5f, 0.5f}, {50, 250, 0.8f, 0.9f, 1.0f}},
    {"final", {0.3f, 0.22f, 0.22f}, {0.55f, 0.4f, 0.3f}, {25, 140, 0.5f, 0.3f, 0.25f}},
};

const SceneLook& LookOf(const std::string& scene) {
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  for (const SceneLook& l : kLooks)
    if (scene.rfind(l.prefix, 0) == 0) return l;
  return kLooks[0];
}

// Gives a Lua table such as "{ 0.25, 0.3 }". The closing brace is printed with the last number, so
// n must be at least 1.
std::string Floats(const float* v, int n) {
  std::string s = "{ ";
  char buf[32];
  for (int i = 0; i < n; i++) {
    snprintf(buf, sizeof buf, "%g%s", v[i], i + 1 < n ? ", " : " }");
    s += buf;
  }
  return s;
}

bool WriteSceneFiles(const std::string& r, const std::string& scene) {
  std::string dir = "lua/scene/" + scene + "/";
  const SceneLook& look = LookOf(scene);
  // The two light directions and the fill colour are the same for every scene; only the ambient,
  // sun and fog values come from the look.
  const float sunDir[3] = {-0.4f, -0.8f, -0.45f}, fillDir[3] = {0.5f, -0.3f, 0.8f};
  const float sunCol[4] = {look.sun[0], look.sun[1], look.sun[2], 1.0f};
  const float fillCol[4] = {0.3f, 0.3f, 0.35f, 1.0f};
  const float amb[4] = {look.ambient[0], look.ambient[1], look.ambient[2], 0.0f};
  std::string light = "-- Lighting and fog of " + scene + ".\n\n";
  light += "worldAmbient_col = " + Floats(amb, 4) + "\n";
  light += "world0_dir = " + Floats(sunDir, 3) + "\nworld0_col = " + Floats(sunCol, 4) + "\n";
  light += "world1_dir = " + Floats(fillDir, 3) + "\nworld1_col = " + Floats(fillCol, 4) + "\n";
  // Objects receive the same light values as the world, under their own variable names.
  light += "objectAmbient_col = " + Floats(amb, 4) + "\n";
  light += "object0_dir = " + Floats(sunDir, 3) + "\nobject0_col = " + Floats(sunCol, 4) + "\n";
  light += "object1_dir = " + Floats(fillDir, 3) + "\nobject1_col = " + Floats(fillCol, 4) + "\n";
  for (int f = 1; f <= 5; f++) {
    // Set f moves start and end out by the factor f and keeps the colour: for the jungle, 20 and
    // 120 become 60 and 360 in fog3.
    float fog[5] = {look.fog[0] * f, look.fog[1] * f, look.fog[2], look.fog[3], look.fog[4]};
    light += "fog" + std::to_string(f) + " = " + Floats(fog, 5) + "\n";
  }
  // The chain stops at the first failed write. Model, motion and collision tables each close with
  // an end marker of their own kind, which has to stay the last row; motion_list.lua has none, as
  // it only names the scene's motion file.
  return WriteText(r + dir + "light_param.lua", light) &&
         WriteText(r + dir + "model_list.lua",
                   "-- Models of " + scene + ".\n\nmodel_list = {\n  { \"" + scene + "_ground\", \"" +
                       kDemoBoxModelPath + "\", \"dummy\" },\n  { \"" + scene + "_marker\", \"" +
                       kDemoChainModelPath + "\", \"" + kDemoChainNodeNamePath + "\" },\n  { \"MDL_END\" },\n}\n") &&
         WriteText(r + dir + "motion_list.lua",
                   "-- Motion list files of " + scene + ".\n\nmotion_list = { \"" + dir +
                       "motion_file.lua\", \"dummy\" }\n") &&
         WriteText(r + dir + "motion_file.lua",
                   "motion_list = {\n  { \"" + scene + "_idle\", \"" + kDemoBoxIdleMotionPath +
                       "\" },\n  { \"MOT_END\" },\n}\n") &&
         WriteText(r + dir + "mate_motion_list.lua",
                   "motion_list = {\n  { \"rig_glow\", \"" + std::string(kDemoRigMaterialMotionPath) +
                       "\" },\n  { \"MOT_END\" },\n}\n") &&
         WriteText(r + dir + "colision_file.lua",
                   "colision_list = {\n  { \"" + scene + "_ground\", \"" + kDemoBoxModelPath + "\" },\n  { \"" +
                       scene + "_wall\", \"" + kDemoBoxModelPath + "\" },\n  { \"COLISION_END\" },\n}\n");
}

bool WriteSceneLists(const std::string& r) {
  std::string scenes = "-- Every scene: its lists lie in lua/scene/<name>/.\n\nscene_list = {\n";
  for (int i = 0; i < kDemoSceneCount; i++) {
    scenes += std::string("  \"") + kDemoScenes[i] + "\",\n";
    // The files of each scene come before scene_list.lua, so the master list is written only once
    // all the scenes it names are complete.
    if (!WriteSceneFiles(r, kDemoScenes[i])) return false;
  }
  return WriteText(r + "lua/scene/scene_list.lua", scenes + "  \"scene_end\",\n}\n") &&
         WriteText(r + "lua/scene/static_model_list.lua",
                   std::string("-- Models loaded at boot that stay for the run.\n\nmodel_list = {\n") +
                       "  { \"demo_box\", \"" + kDemoBoxModelPath + "\", \"dummy\" },\n" + "  { \"demo_chain\", \"" +
                       kDemoChainModelPath + "\", \"" + kDemoChainNodeNamePath + "\" },\n" +
                       "  { \"demo_rig\", \"" + kDemoRigModelPath + "\", \"" + kDemoRigNodeNamePath + "\" },\n" +
                       "  { \"MDL_END\" },\n}\n") &&
         WriteText(r + "lua/scene/static_motion_list.lua",
                   "-- Motion list files loaded at boot.\n\nmotion_list = { \"lua/scene/static_motion_file.lua\", "
                   "\"dummy\" }\n") &&
         WriteText(r + "lua/scene/static_motion_file.lua",
                   std::string("motion_list = {\n") + "  { \"chain_swing\", \"" + kDemoChainMotionPath + "\" },\n" +
                       "  { \"box_idle\", \"" + kDemoBoxIdleMotionPath + "\" },\n" + "  { \"rig_step\", \"" +
                       kDemoRigMotionPath + "\" },\n  { \"MOT_END\" },\n}\n");
}

// An entry is used unchanged in the names of its Lua list and its texture, and through Upper as
// the card's caption, so changing a spelling here renames both files.
const char* const kScreenLists[] = {"logo",    "title",  "stage_select", "weapon_select", "result",
                                    "game_end", "bonus_title", "rading", "op_demo",      "name_entry",
                                    "ranking", "tips",   "ending",       "staff_roll"};
const char* const kTargets[] = {"trex", "ste", "tri", "pte", "ovi", "vel", "pac", "ank", "apa", "par", "king_trex"};

std::string Upper(std::string s) {
  // Only a to z are raised and underscores become spaces, while digits pass through: "king_trex"
  // gives "KING TREX".
  for (char& c : s) c = (c >= 'a' && c <= 'z') ? c - 32 : c == '_' ? ' ' : c;
  return s;
}

bool WriteTextureLists(const std::string& r) {
  std::vector<ListTexture> game_common = {{1, "texture/game/ammo.dds", "AMMO", 0x404010FF, false}};
  // The empty caption makes WriteTextureList name the effect textures without drawing cards for
  // them.
  for (const EffectTextureRow& e : EffectTextureRows())
    game_common.push_back({e.number, EffectTextureFile(e.number), "", 0, false});
  bool ok = WriteTextureList(r, "lua/texture/texture_list_static.lua",
                             {{1, "texture/static/hud_frame.dds", "HUD", 0x203040C0, false},
                              {2, "texture/static/cursor.dds", "AIM", 0x802020C0, false}}) &&
            WriteTextureList(r, "lua/texture/texture_list_game_common.lua", game_common);
  // Once a write has failed, ok ends this loop and turns the two loops after it into empty passes,
  // so the first failure is what gets returned.
  for (int i = 0; ok && i < kDemoSceneCount; i++) {
    std::string s = kDemoScenes[i];
    ok = WriteTextureList(r, "lua/texture/stage/texture_list_" + s + ".lua",
                          {{1, "texture/stage/" + s + "_map.dds", Upper(s), 0x305020FF, true}});
  }
  for (const char* screen : kScreenLists)
    if (ok)
      ok = WriteTextureList(r, std::string("lua/texture/texture_list_") + screen + ".lua",
                            {{1, std::string("texture/screen/") + screen + ".dds", Upper(screen), 0x102050FF, true}});
  for (const char* t : kTargets)
    if (ok)
      ok = WriteTextureList(r, std::string("lua/texture/start_stage/texture_target_") + t + ".lua",
                            {{1, std::string("texture/start_stage/target_") + t + ".dds", Upper(t), 0x501010FF, true}});
  return ok;
}

}  // namespace

DdsImage FontSheetImage(const FontSheetRow& row) {
  // Eight columns of sixteen characters, filled downwards: 'A' (65) is in column 4, row 1, which
  // in an 8 x 8 sheet is x 32, y 8. Cells of control characters and of 127 stay transparent.
  DdsImage img = MakeDdsImage(row.cellW * 8, row.cellH * 16, 0);
  for (int c = 0; c < 128; c++) {
    char text[2] = {static_cast<char>(c), 0};
    if (c < 32 || c > 126) continue;
    DrawFontText(img, (c / 16) * row.cellW, (c % 16) * row.cellH, row.cellW, row.cellH, text, row.glyph, row.outline,
                 row.compact);
  }
  return img;
}

// The single source for where a sprite lies on the 512 x 256 credit sheet. Sprites 0 to 2 are the
// banners, 3 to 5 the top-line prompts, 6 and 7 the credit-line words.
CreditSprite CreditSpriteRect(int n) {
  if (n >= 0 && n <= 2) return {8, 4 + 52.0f * n, 400, 48};
  if (n >= 3 && n <= 5) return {4, 160 + 32.0f * (n - 3), 256, 28};
  if (n == 6) return {308, 188, 104, 24};
  if (n == 7) return {308, 160, 104, 24};
  // Digits stand in two columns of five, and the integer division picks the column: digit 7 is
  // sprite 15, at x 436, y 60. Sprites 18 to 27 repeat the pattern 40 pixels further right.
  if (n >= 8 && n <= 17) return {416 + 20.0f * ((n - 8) / 5), 4 + 28.0f * ((n - 8) % 5), 16, 24};
  if (n >= 18 && n <= 27) return {456 + 20.0f * ((n - 18) / 5), 4 + 28.0f * ((n - 18) % 5), 16, 24};
  if (n == 28) return {416, 144, 16, 24};
  if (n == 29) return {436, 144, 16, 24};
  if (n == 30) return {440, 220, 32, 32};
  if (n == 31) return {476, 220, 32, 32};
  // Any other number, negative ones included, gives an empty rectangle.
  return {0, 0, 0, 0};
}

// The top-line prompts stand partly off their monitor (kTopLineWideX,
// kTopLineNarrowX): their text keeps inside the part of the sprite that is
// on screen at both places.
constexpr int kWidePromptMargin = 31;
constexpr int kNarrowPromptMargin = 8;

// Banner n and top-line line n follow the credit status: line 0 is shown
// with enough credit for a game, line 1 with none, line 2 with some but
// not enough. The prompts of line 1 (sprite 3) and of lines 0 and 2
// (sprites 4 and 5) stand at different places. Sprite 6 stands in the
// credit line when there is no credit text (free play, or no coin handling).
const CreditCaption kCreditCaptions[kCreditCaptionCount] = {
    {0, "PRESS START", 0x40FF60FF, 0x082008C0, 2},
    {1, "INSERT COIN", 0xFFE040FF, 0x200808C0, 2},
    {2, "INSERT COIN", 0xFFA040FF, 0x200808C0, 2},
    {3, "INSERT COIN", 0xFFFFFFFF, 0, kWidePromptMargin},
    {4, "PRESS START", 0xFFFFFFFF, 0, kNarrowPromptMargin},
    {5, "INSERT COIN", 0xFFFFFFFF, 0, kNarrowPromptMargin},
    {6, "FREE PLAY", 0xFFFFFFFF, 0, 2},
    {7, "CREDIT", 0xFFFFFFFF, 0, 2},
};

// Sprites without a caption, such as the digits, slashes and cursors, return null, so a caller has
// to test the result.
const char* CreditSpriteCaption(int n) {
  for (const CreditCaption& c : kCreditCaptions)
    if (c.sprite == n) return c.text;
  return nullptr;
}

DdsImage CreditSheetImage() {
  DdsImage img = MakeDdsImage(512, 256, 0);
  for (const CreditCaption& c : kCreditCaptions) {
    CreditSprite s = CreditSpriteRect(c.sprite);
    int len = 0;
    while (c.text[len]) len++;
    // The margin is taken off both sides, and the cell shrinks if the text is still too wide. For
    // the 11 characters of "INSERT COIN" in a 256 x 28 sprite, 24 would need 264 pixels: margin 8
    // leaves 240 and a cell of 21, margin 31 leaves 194 and a cell of 17.
    const int room = static_cast<int>(s.w) - 2 * c.margin;
    int cell = static_cast<int>(s.h) - 4;
    if (cell * len > room) cell = room / len;
    // A background with alpha 0 means no panel, which leaves the sheet transparent around the
    // text.
    if (c.back & 0xFF) FillRect(img, static_cast<int>(s.x), static_cast<int>(s.y), static_cast<int>(s.w), static_cast<int>(s.h), c.back);
    DrawFontText(img, static_cast<int>(s.x + (s.w - cell * len) / 2), static_cast<int>(s.y + (s.h - cell) / 2), cell,
                 cell, c.text, c.colour, 0x000000FF);
  }
  for (int d = 0; d < 10; d++) {
    char digit[2] = {static_cast<char>('0' + d), 0};
    // Every digit is drawn twice at the same size: white with outline colour 0, then with glyph
    // colour 0 and a black outline. The slash below follows the same pairing.
    CreditSprite g = CreditSpriteRect(8 + d), o = CreditSpriteRect(18 + d);
    DrawFontText(img, static_cast<int>(g.x), static_cast<int>(g.y), 16, 24, digit, 0xFFFFFFFF, 0);
    DrawFontText(img, static_cast<int>(o.x), static_cast<int>(o.y), 16, 24, digit, 0, 0x000000FF);
  }
  CreditSprite sl = CreditSpriteRect(28), slo = CreditSpriteRect(29);
  DrawFontText(img, static_cast<int>(sl.x), static_cast<int>(sl.y), 16, 24, "/", 0xFFFFFFFF, 0);
  DrawFontText(img, static_cast<int>(slo.x), static_cast<int>(slo.y), 16, 24, "/", 0, 0x000000FF);
  // Aim cursors: a ring with a cross, red for player 1 and blue for player 2.
  for (int p = 0; p < 2; p++) {
    CreditSprite s = CreditSpriteRect(30 + p);
    uint32_t colour = p == 0 ? 0xFF3030FF : 0x3080FFFF;
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++) {
        // The centre lies between pixels 15 and 16, which keeps the 32-pixel cursor symmetrical
        // and the cross two pixels thick. Comparing squared distances avoids a root: the ring
        // spans 11 to 14 pixels, the arms 3 to 9, so the middle stays open.
        float dx = x - 15.5f, dy = y - 15.5f, d2 = dx * dx + dy * dy;
        bool ring = d2 > 11 * 11 && d2 < 14 * 14;
        bool cross = (x == 15 || x == 16 || y == 15 || y == 16) && d2 < 9 * 9 && d2 > 3 * 3;
        if (ring || cross) FillRect(img, static_cast<int>(s.x) + x, static_cast<int>(s.y) + y, 1, 1, colour);
      }
  }
  return img;
}

bool WriteDemoArt(const char* root) {
  std::string r = root;
  // Later paths are appended directly and need the slash. The test for an empty string comes first
  // because back() is undefined on one.
  if (r.empty() || r.back() != '/') r += '/';
  // Layout 11 stores luminance and alpha in 16 bits and takes luminance from red alone, so font
  // colours must be greys; the black and white of the table survive unchanged.
  for (const FontSheetRow& f : kFontSheets)
    if (!WriteFileBytes(r + "texture/font/" + f.file, WriteDdsPlain(FontSheetImage(f), 11))) return false;
  // The credit sheet needs the 32-bit layout for its coloured captions and cursors. The two list
  // stages run only if everything before them was written.
  return WriteFileBytes(r + "texture/font/QWT_credit_tsume.dds", WriteDdsPlain(CreditSheetImage(), 7)) &&
         WriteSceneLists(r) && WriteTextureLists(r);
}
