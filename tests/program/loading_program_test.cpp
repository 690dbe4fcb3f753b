// The loading chain on the demo data: every listed resident file loads and
// the logo follows; a shader source that does not compile ends the program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

TEST(Loading, DemoDataLoadsEveryListedFileAndReachesTheLogo) {
  std::string script = WriteTempFile("loading.txt", "150 tap test\n");
  std::vector<std::string> args = BaseArgs();
  args.insert(args.end(), {"--input-script", script});
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  unsigned models = 0, listedModels = 0, motions = 0, listedMotions = 0, textures = 0, scenes = 0;
  size_t at = r.output.find("Loading: ");
  ASSERT_NE(at, std::string::npos) << r.output;
  ASSERT_EQ(sscanf(r.output.c_str() + at,
                   "Loading: %u/%u static models, %u/%u static motions, %u static textures, %u scenes", &models,
                   &listedModels, &motions, &listedMotions, &textures, &scenes),
            6);
  EXPECT_GT(listedModels, 0u);
  EXPECT_EQ(models, listedModels);
  EXPECT_GT(listedMotions, 0u);
  EXPECT_EQ(motions, listedMotions);
  EXPECT_GT(textures, 0u);
  EXPECT_GE(scenes, 15u);
  for (const char* bad : {"cannot load", "missing", "holds no", "does not upload", "incomplete", "LoadDdsTexture"})
    EXPECT_EQ(r.output.find(bad), std::string::npos) << bad << "\n" << r.output;
  std::vector<int> phases = PhasesSeen(r.output);
  ASSERT_FALSE(phases.empty()) << r.output;
  EXPECT_EQ(phases[0], 1);
  remove(script.c_str());
}

// A data root that links every folder of the demo data but the shader
// sources, whose fragment source gets a line that does not compile.
struct BrokenShaderRoot {
  std::string top;  // the test's folder
  std::string dir;  // the data root, one folder down: its state folder goes beside it
  BrokenShaderRoot() {
    char pattern[] = "/tmp/dino_shader_XXXXXX";
    if (!mkdtemp(pattern)) return;
    top = pattern;
    dir = top + "/data_root";
    if (mkdir(dir.c_str(), 0755) != 0) {
      dir.clear();
      return;
    }
    std::string demo = DINO_DEMO_ROOT;
    std::string cmd = "cd '" + dir + "' && for e in '" + demo + "'*; do n=$(basename \"$e\"); " +
                      "[ \"$n\" = zvstdshader ] || ln -s \"$e\" \"$n\"; done && mkdir zvstdshader && " +
                      "ln -s '" + demo + "zvstdshader/zvstdshader.vert' zvstdshader/ && " +
                      "{ cat '" + demo + "zvstdshader/zvstdshader.frag'; echo 'this is not glsl;'; } " +
                      "> zvstdshader/zvstdshader.frag";
    if (system(cmd.c_str()) != 0) dir.clear();
  }
  ~BrokenShaderRoot() {
    if (!top.empty() && system(("rm -rf '" + top + "'").c_str()) != 0) fprintf(stderr, "could not remove %s\n", top.c_str());
  }
};

TEST(Loading, ABrokenFragmentSourceEndsTheProgramWithItsCompileLog) {
  BrokenShaderRoot root;
  ASSERT_FALSE(root.dir.empty());
  std::string script = WriteTempFile("broken_shader.txt", "150 tap test\n");
  ProgramResult r = RunProgram({"--data-root", root.dir + "/", "--input-script", script}, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_NE(r.status, 0) << r.output;
  size_t at = r.output.find("BuildShaderPrograms: the fragment shader failed:\n");
  ASSERT_NE(at, std::string::npos) << r.output;
  EXPECT_NE(r.output.find("error", at), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("RenderInit: the shader programs did not build"), std::string::npos) << r.output;
  EXPECT_TRUE(PhasesSeen(r.output).empty()) << r.output;
  remove(script.c_str());
}

}  // namespace
