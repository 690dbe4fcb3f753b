// A small hand-made data set for the stage, placement and parameter tests.
#pragma once
#include <string>

#include "tests/data/data_test_util.h"

// Writes the scripts that the common parameter loaders read, plus one file per dinosaur kind.
// Tests compare against these numbers, so a changed value has to be changed there too.
inline void WriteCommonFiles(const TempDataRoot& root) {
  // PlainStage ends its enemy rows with END_OF_LIST. Undefined, that name would be nil and the
  // closing row an empty table instead of { -1 }.
  root.Write("lua/common_lua/common_def.lua",
             "T_REX = 0\nPTERA = 3\nVELOCI = 5\nSPAWN_NORMAL = 0\nEND_OF_LIST = -1\n");
  root.Write("lua/common_lua/common_player_param.lua",
             "chance_num = 4\nvitality = 6\nposition = { 1.0, 2.0, 3.0 }\n"
             "drag_move_range = 11.0\nshake_time = 12.0\nspeed_fast = 0.4\nspeed_slow = 0.2\n"
             "danger_speed_rate = 0.5\nchange_speed_distance = 13.0\nauto_move_time = 240\n"
             "touch_off_auto_walk_range = 14.0\ntouch_off_auto_time_range = 15.0\n"
             "touch_off_auto_walk_time = 120\ncamera_pos = { 0.0, 1.5, -0.5 }\n"
             "first_angle = 33.0\nview_angle = 55.0\nfan_range = 40.0\nlookat_range = 45.0\n"
             "angle_of_depression = 8.0\n");
  // chance_num and vitality differ from those in common_player_param.lua, so a value read from the
  // wrong file is noticed.
  root.Write("lua/common_lua/game_param.lua",
             "chance_num = 3\nvitality = 5\ndistance_score_rate = 1.25\n"
             "vital_bonus_point = 500\nrare_bonus_point = 3000\nking_t_rex_bonus_point = 9000\n");
  // The score is the largest unsigned 32-bit number, which a signed conversion would turn into -1.
  root.Write("lua/common_lua/common_stage_param.lua",
             "disp_stage_x = 100.0\ndisp_stage_y = 40.0\ndisp_stage_width = 440.0\n"
             "disp_stage_height = 330.0\nstage_map_width = 200.0\nstage_map_height = 150.0\n"
             "default_score_point = 4294967295\n");
  // Both lists end at a -1, which is not counted: two title rows and three ranks remain.
  root.Write("lua/common_lua/default_ranking.lua",
             "title_param = { { 1, 30, 5 }, { 2, 30, 5 }, { -1, 0, 0 } }\n"
             "rank_table = { 90, 80, 70, -1 }\n");
  // These three lists have no closing row.
  root.Write("lua/common_lua/item_param.lua",
             "item_get_stage = { 1, 2, 3 }\n"
             "item_table = { { 1, 10 }, { 2, 20 }, { 3, 30 }, { 4, 40 } }\n"
             "item_get_condition = { { 1, 5 }, { 2, 6 }, { 3, 7 } }\n");
  for (const char* kind : {"Tyrannosaurus", "Stegosaurus", "Triceratops", "Pteranodon",
                           "Oviraptor", "Velociraptor", "Pachycephalosaurus", "Ankylosaurus",
                           "Apatosaurus", "Parasaurolophus"}) {
    root.Write(std::string("lua/kind_param/") + kind + ".lua",
               "parameter = { 101, 102, 103, 104, 105, 106, 107, 108, 109, 110 }\n");
  }
}

// One placement row: id, spawn type, kind, sub-kind, target number, script.
inline std::string PlacementRow(int id, int spawn, int kind, int sub, int target,
                                const char* script) {
  // A longer row is cut by snprintf and loses its closing brace, so the script name has to stay
  // short.
  char row[256];
  // The script is the ninth column and target the twelfth, so the arguments are not in parameter
  // order. PlacementRow(7, 0, 3, 0, 1, "ai") starts { 7, 0, 3, 0, 1.0, 0.0, 2.0, 90.0, "ai", 1, 0,
  // 1, 100.
  snprintf(row, sizeof row,
           "  { %d, %d, %d, %d, 1.0, 0.0, 2.0, 90.0, \"%s\", 1, 0, %d, 100, 1.0, 50.0,"
           " 120.0, 40.0, 0, 150.0, 10.0, 1.0, 0, 30.0, 3.0, 1.2, 0, 1 },\n",
           id, spawn, kind, sub, script, target);
  return row;
}

// Writes the six files of a stage. Empty texts are left out (missing file).
struct StageFiles {
  // A member holds the whole Lua text of the file that bears its name.
  std::string stage_param;
  std::string enemy_param;
  std::string player_param;
  std::string auto_walk_param;
  std::string stage_obj_param;
  std::string shoot_point_param;
};

inline void WriteStage(const TempDataRoot& root, const std::string& name, const StageFiles& f) {
  std::string dir = "lua/stage/" + name + "/";
  const std::pair<const char*, const std::string*> files[] = {
      {"stage_param.lua", &f.stage_param},         {"enemy_param.lua", &f.enemy_param},
      {"player_param.lua", &f.player_param},       {"auto_walk_param.lua", &f.auto_walk_param},
      {"stage_obj_param.lua", &f.stage_obj_param}, {"shoot_point_param.lua", &f.shoot_point_param},
  };
  // Skipping an empty text does not remove a file that an earlier call wrote under the same stage
  // name.
  for (const auto& file : files)
    if (!file.second->empty()) root.Write(dir + file.first, *file.second);
}

// A complete stage with the given placement rows and clear number.
inline StageFiles PlainStage(const std::string& rows, int clear_num) {
  StageFiles f;
  // A test may append lines to this text to override a value, since the last assignment in a Lua
  // script counts.
  f.stage_param = "stage_scene = \"scene_a\"\nstage_texture = \"tex_a\"\nstage_kind = 0\n"
                  "stage_time_limit = 120\nstage_clear_main_target_kill_num = " +
                  std::to_string(clear_num) + "\n";
  // The rows must end in a comma, as PlacementRow's do, because the closing row follows directly.
  // Empty rows leave just the closing row.
  f.enemy_param = "enemy_param = {\n" + rows + "  { END_OF_LIST },\n}\n";
  // One start position, then the closing row. The three lists below hold nothing but their end
  // marks.
  f.player_param = "position_list = { { 0, 1.0, 0.0, 2.0, 90.0 }, { -1, 0, 0, 0, 0 } }\n";
  f.auto_walk_param = "auto_walk_end_id = { -1 }\nauto_walk_param_list = { { -1 } }\n";
  f.stage_obj_param = "stage_obj_param = { { -1 } }\n";
  f.shoot_point_param = "shoot_point_list = { { -1 } }\n";
  return f;
}
