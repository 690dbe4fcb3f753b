#include "framework/boot.h"

#include <GL/freeglut.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cabinet/backup.h"
#include "cabinet/debug_tools.h"
#include "cabinet/gun_input.h"
#include "cabinet/io_thread.h"
#include "cabinet/jvs_serial.h"
#include "cabinet/meters.h"
#include "cabinet/test_mode.h"
#include "cabinet/touch_panel.h"
#include "framework/clock.h"
#include "framework/crash_report.h"
#include "framework/data_root.h"
#include "framework/datafile.h"
#include "framework/debug_input.h"
#include "framework/frame.h"
#include "framework/frame_timing.h"
#include "framework/game_param.h"
#include "framework/game_random.h"
#include "framework/game_work.h"
#include "framework/loading.h"
#include "framework/options.h"
#include "framework/screenshot.h"
#include "framework/sequence.h"
#include "screen/stage_select.h"
#include "framework/stage_table.h"
#include "framework/std_streams.h"
#include "framework/stop_signals.h"
#include "framework/task.h"
#include "platform/input_script.h"
#include "platform/mem_collect.h"
#include "platform/output_file.h"
#include "platform/sim_state.h"
#include "render/model_manager.h"
#include "render/render_init.h"
#include "render/text_dump.h"
#include "renderlib/gl/zv_library.h"
#include "renderlib/scene/zv_gl.h"
#include "platform/sound_out.h"
#include "sound/sound_manager.h"

const char kMarkerFile[] = "/tmp/rykoboot/test";

namespace {
void* g_debug_text;
DebugPad* g_debug_pad1;
DebugPad* g_debug_pad2;
bool g_seed_fixed;
unsigned g_seed;

void StartupHook() {}

// The WAV fallback goes beside the data root.
void ConfigureSound(const ProgramOptions& options) {
  SoundOutputConfig sound{};
  sound.clock = options.sound_frames ? kSoundClockFrames : kSoundClockReal;
  sound.fallback = options.sound_wav ? kKitFallbackWav : kKitFallbackNone;
  if (!KitOutputWavPath(DataRoot(), sound.wav_path, sizeof sound.wav_path)) sound.fallback = kKitFallbackNone;
  SoundConfigure(&sound);
}

// The root is refused whole here, once: a root the loaders' paths cannot
// hold would fail every data file on a line of its own.
bool SetDataRootOption(const char* root) {
  if (root == nullptr) return true;
  if (root[0] == '\0') {
    printf("dino: --data-root is empty\n");
    return false;
  }
  if (!DataRootSet(root)) {
    printf("dino: --data-root is %zu characters long with its final '/', at most %d fit the loaders' paths\n",
           DataRootLength(root), kDataRootMax);
    return false;
  }
  return true;
}

// An id not in the list would take the credit and play an empty stage. A
// list that does not load is left to the loading, which shows why.
bool StageOverrideKnown(int32_t stage) {
  if (stage < 0 || StageListFind(stage) != 0) return true;
  printf("dino: --stage %d is not in the stage list (lua/stage/stage_list.lua)\n", stage);
  return false;
}

// Output paths are checked before the first frame and before any is
// opened: a FIFO would block the write for good, and an output that is one
// of the program's own files (its state, a data file, its input script)
// would be emptied.
bool OutputOptionsUsable(const ProgramOptions& options) {
  if (options.input_script) OutputKeepOff(options.input_script, "the input script");
  if (options.screenshot_frame >= 0 && !OutputPathUsable("dino: --screenshot", options.screenshot_file))
    return false;
  if (options.text_dump && *options.text_dump && !OutputPathUsable("dino: --text-dump", options.text_dump))
    return false;
  char wav[1024];
  if (options.sound_wav && KitOutputWavPath(DataRoot(), wav, sizeof wav) &&
      !OutputPathNotOwnFile("dino: --sound-fallback wav", wav))
    return false;
  if (!ScreenshotSetEvery(options.screenshot_dir, options.screenshot_every)) return false;
  return !options.screenshot_dir || options.screenshot_every == 0 ||
         OutputFolderNotOwnFiles("dino: --screenshot-dir", options.screenshot_dir, "frame_", ".png");
}

void StartupSettingsFromWindow() {
  if (glutGet(GLUT_WINDOW_WIDTH) != 1280) gScreensSwappedAtStart = true;
}
}  // namespace

int MemCollectLoop(MemCollectFunc collect) {
  int calls = 0;
  int empty = 0;
  int32_t sum = 0;
  while (sum * 4 < 0x80000 && empty < 64) {
    int got = collect(1024);
    ++calls;
    if (got == 0) {
      ++empty;
    } else {
      empty = 0;
      sum += got;
    }
  }
  return calls;
}

namespace {
int32_t CurrentStageId() { return gGameWork.stage_progress.current_stage; }
int32_t CurrentPhaseId() { return gGameWork.current_phase; }
}  // namespace

void BootLoad() {
  ResetTaskSystem();
  StageContextBind(CurrentStageId, CurrentPhaseId);
  MemCollectLoop(mem_collect);
  DataFileSystemInit();
  DataArchiveMount();
  SoundInit();
}

void SetRandomSeed(bool fixed, unsigned seed) {
  g_seed_fixed = fixed;
  g_seed = seed;
}

void SeedRandomNow() { GameRandomSeed(g_seed_fixed ? g_seed : static_cast<uint32_t>(GetTimeMicros())); }

void GameInit() {
  SeedRandomNow();
  if (WeaponParamLoad() == 0 && WeaponParamCheck() != 0) IoErrorCode = kWeaponTableError;
  RenderInit();
  ClearSequenceSlots();
  TouchPanelStart();
  StartSequenceSlot(LoadingFirstStep, 0);
}

void StartupAllocations() {
  g_debug_text = MemAlloc(zvEstimateDebugTextSize(1200));
  zvInitDebugText(g_debug_text, 1200, nullptr);
  DebugInputInit();
  g_debug_pad1 = GetDebugPad(1);
  g_debug_pad2 = GetDebugPad(2);
  StartupHook();
  GameInit();
}

bool CreateMarkerFile(const char* path) {
  char dir[256];
  int n = snprintf(dir, sizeof dir, "%s", path);
  if (n < 0 || static_cast<size_t>(n) >= sizeof dir) return false;
  char* slash = strrchr(dir, '/');
  if (slash != nullptr && slash != dir) {
    *slash = '\0';
    mkdir(dir, 0777);
  }
  mode_t old_mask = umask(0);
  bool made = mknod(path, S_IFREG | 0666, 0) == 0;
  umask(old_mask);
  return made;
}

void RenderShutdown() {
  RenderHookFree(&gRenderHook);
  zvDeleteShaderPrograms();
  zvResetShaderVariants();
  ReleaseShaderTable();
  ReleaseScene();  // the matrix-stack buffer of the render set-up is static
}

void GameShutdownCleanup() {
  TouchPanelStop();
  SetLampRequest(0);
  IoSnapshotInputs();
  StageDataRelease();
  DataFileSystemEnd();
  // The I/O thread plays the coin cues: it ends before the sound manager.
  IoThreadStop();
  SoundShutdown();
  RenderShutdown();
}

// The records and lines the quit path leaves, when a stop signal ends the
// run from outside the game thread: the I/O thread's last bookings and the
// outputs, the boot marker and the log. The libraries stay up, since the
// game thread may still be in them.
void LastWriteOnStopSignal() {
  IoThreadJoinAndFlush();
  CreateMarkerFile(kMarkerFile);
  LogOutputReport();
}

void Shutdown() {
  if (!StopSignalEndBegins()) StopSignalWaitForEnd();
  zvTermDebugText();
  MemFree(g_debug_text);
  g_debug_text = nullptr;
  GameShutdownCleanup();
  CreateMarkerFile(kMarkerFile);
  LogOutputReport();
}

int DinoMain(int argc, char** argv) {
  StandardStreamsFill();
  InstallCrashReport();
  // Before the log guard: its end-of-run report runs at exit ahead of the
  // stop signal's re-raise.
  StopSignalsInstall();
  StopSignalSetLastWrite(LastWriteOnStopSignal);
  MemStartUp();
  // The clock's base is stamped here, before any thread can read it.
  GetTimeMicros();
  LogOutputGuard();

  glutInit(&argc, argv);
  ProgramOptions options;
  if (!ParseProgramOptions(argc, argv, &options)) return 2;
  if (!SetDataRootOption(options.data_root)) return 2;
  // Without a readable root every file would fail on its own line.
  if (!DataRootCheck()) return 2;
  if (!StageOverrideKnown(options.stage)) return 2;
  // One program per cabinet: a second on the same state would overwrite
  // the first's counts with its own.
  if (!SimStateClaim()) return EXIT_FAILURE;
  if (options.input_script && !InputScriptLoad(options.input_script)) return 2;
  if (!OutputOptionsUsable(options)) return 2;
  SetRandomSeed(options.seed_set, options.seed);
  if (options.screenshot_frame >= 0) ScreenshotSetOne(options.screenshot_frame, options.screenshot_file);
  IoForceBoardHealth(options.board_health);
  SetStageChoiceOverride(options.stage);
  FrameTimingStart(options.frame_timing);
  if (!TextDumpOpen(options.text_dump)) return 2;
  if (options.jvs_reply_ms != 0) JvsSerialSetReplyMicros(options.jvs_reply_ms * 1000u);
  if (options.jvs_serial) JvsSerialStart(options.jvs_serial);
  if (options.debug_tool) {
    DebugToolStep tool = DebugToolFind(options.debug_tool);
    if (tool == nullptr) {
      printf("dino: no developer tool '%s' (viewer, start-menu, sound-test, demo-capture)\n", options.debug_tool);
      return 2;
    }
    SetLoadingHandOver(tool);
  }
  ConfigureSound(options);

  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(1280, 480);
  glutInitWindowPosition(0, 0);
  glutCreateWindow("dino");
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
  glutIdleFunc(IdleFrame);
  glutDisplayFunc(DisplayFrame);
  glutMouseFunc(OnMouseButton);
  glutMotionFunc(OnMouseMotion);
  glutPassiveMotionFunc(OnMousePassiveMotion);
  glutSetCursor(GLUT_CURSOR_NONE);
  glutFullScreen();
  StartupSettingsFromWindow();

  BootLoad();
  if (IoThreadStart() < 0) {
    // A cabinet that does not start is a failure, and the exit status says
    // so, so that whatever launched the program sees it.
    printf("dino: the cabinet did not start (see above); ending.\n");
    LogOutputReport();
    return EXIT_FAILURE;
  }
  StartupSettings();
  // The extension entry points sit in the library's GL entry table, bound
  // when the program links against the GL library; this installs it.
  zvGLUseDefaults();
  const int32_t screen[2] = {1280, 480};
  zvInitLibrary(screen);
  glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
  StartupAllocations();

  if (FindTestSwitch(argc, argv)) {
    gGameWork.test_mode = 1;
    TestModeEnter();
  }

  glutMainLoop();
  QuitRequest();
  Shutdown();
  IoThreadStop();
  return 0;
}
