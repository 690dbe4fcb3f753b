// Where each cell of the result screens' atlases lies: shared by the screens'
// draws and the art generator that paints the atlases, so both agree.
#pragma once
#include <cstdint>

#include "render/draw2d.h"

// Texture numbers of the result texture lists (list order).
enum ResultAtlas : int32_t {
  kAtlasDigits = 0,         // digits, labels and panels
  kAtlasPanels = 1,         // score and summary panels, game end heading
  kAtlasTie = 2,            // tie sign, prompts
  kAtlasPlates = 3,         // stage plate parts, stars
  kAtlasResult = 4,         // grades, shine, winner, notices
  kAtlasStagePictures = 5,  // one picture per stage
  kAtlasIcons = 6,          // species icons
  kResultAtlasCount = 7,
};

constexpr float kResultAtlasSize = 1024.0f;

// kAtlasResult.
enum ResultMainCell : uint32_t {
  kCellGradeA = 0,  // A B C D F
  kCellSignPlus = 5, kCellSignMinus = 6,
  kCellShineRays = 7, kCellShineGlow = 8, kCellShineSpark = 9,
  kCellWinner = 10, kCellWinner1P = 11, kCellWinner2P = 12, kCellWinnerBurst = 13, kCellWinnerRibbon = 14,
  kCellBonusStage = 15, kCellBonusMark = 16, kCellBonusGlow = 17, kCellBonusReady = 18,
  kCellNextStage = 19, kCellChoose = 20, kCellFinal = 21,
  kCellComplete = 22, kCellAllClear = 23,
  kResultCellsMainCount = 24,
};
constexpr UVRect kResultCellsMain[kResultCellsMainCount] = {
    {0, 0, 96, 96},       {100, 0, 96, 96},     {200, 0, 96, 96},    {300, 0, 96, 96},   {400, 0, 96, 96},
    {500, 0, 48, 48},     {552, 0, 48, 48},
    {0, 128, 512, 128},   {512, 128, 256, 128}, {768, 128, 128, 128},
    {0, 384, 256, 64},    {256, 384, 128, 64},  {384, 384, 128, 64}, {512, 384, 256, 128}, {768, 384, 256, 64},
    {0, 640, 512, 96},    {512, 640, 96, 96},   {608, 640, 256, 96}, {0, 736, 384, 64},
    {0, 800, 448, 64},    {448, 800, 256, 48},  {704, 800, 256, 48},
    {0, 880, 512, 96},    {512, 880, 512, 96},
};

// kAtlasPlates (512 x 1024).
enum ResultPlateCell : uint32_t {
  kCellPlateText = 0, kCellPlateHighlight = 1, kCellPlateGlow = 2, kCellStarFull = 3, kCellStarEmpty = 4,
  kCellPlateTag = 5, kCellPlateFrame = 6, kCellPlateSpare = 7,
  kResultPlateCellCount = 8,
};
constexpr UVRect kResultCellsPlates[kResultPlateCellCount] = {
    {0, 0, 256, 40}, {0, 48, 256, 80}, {256, 0, 256, 160}, {0, 136, 24, 24}, {32, 136, 24, 24},
    {0, 176, 128, 32}, {0, 224, 272, 176}, {300, 224, 64, 64},
};

// kAtlasStagePictures: one 256 x 120 picture per stage of the 13-stage order
// (the final stage has the last one).
enum { kResultPictureCount = 12, kCellFinalPicture = 11 };
constexpr UVRect ResultPictureCell(int i) { return {(i % 4) * 256, (i / 4) * 128, 256, 120}; }
constexpr UVRect kResultCellsPictures[kResultPictureCount] = {
    ResultPictureCell(0), ResultPictureCell(1), ResultPictureCell(2),  ResultPictureCell(3),
    ResultPictureCell(4), ResultPictureCell(5), ResultPictureCell(6),  ResultPictureCell(7),
    ResultPictureCell(8), ResultPictureCell(9), ResultPictureCell(10), ResultPictureCell(11),
};

// kAtlasDigits: two digit fonts (font 0: 17 px advance, font 1: 24 px) and
// the value labels; font 2 is the name entry's letter set.
enum ResultDigitCell : uint32_t {
  kCellDigit0 = 0,   // font 0: 0..9
  kCellDigitBig0 = 10,  // font 1: 0..9
  kCellLabelWeight = 20, kCellLabelDistance = 21, kCellLabelVital = 22, kCellLabelRare = 23,
  kCellLabelStage = 24, kCellLabelTotal = 25, kCellLabelSkip = 26, kCellLabelPoints = 27,
  kCellTitleTrail = 28,   // closes the stage title after its number
  kCellTitleKing = 29,    // the king's stage title in place of the number
  kCellSpeciesName0 = 30,  // name plates: species 0..9, then the king
  kResultDigitCellCount = kCellSpeciesName0 + 11,
};
constexpr UVRect ResultSpeciesNameCell(int i) { return {(i % 4) * 256, 384 + (i / 4) * 28, 248, 26}; }
constexpr UVRect ResultDigitCell(int i) {
  return i < 10 ? UVRect{i * 20, 0, 17, 24} : i < 20 ? UVRect{(i - 10) * 28, 32, 24, 34} : UVRect{0, 0, 0, 0};
}
constexpr UVRect kResultCellsDigits[kResultDigitCellCount] = {
    ResultDigitCell(0),  ResultDigitCell(1),  ResultDigitCell(2),  ResultDigitCell(3),  ResultDigitCell(4),
    ResultDigitCell(5),  ResultDigitCell(6),  ResultDigitCell(7),  ResultDigitCell(8),  ResultDigitCell(9),
    ResultDigitCell(10), ResultDigitCell(11), ResultDigitCell(12), ResultDigitCell(13), ResultDigitCell(14),
    ResultDigitCell(15), ResultDigitCell(16), ResultDigitCell(17), ResultDigitCell(18), ResultDigitCell(19),
    {0, 80, 160, 24},    {0, 108, 160, 24},   {0, 136, 160, 24},   {0, 164, 160, 24},
    {300, 80, 240, 48},  {300, 136, 240, 48}, {0, 312, 300, 32},   {0, 352, 96, 24},
    {560, 80, 40, 34},   {560, 120, 151, 34},
    ResultSpeciesNameCell(0), ResultSpeciesNameCell(1), ResultSpeciesNameCell(2), ResultSpeciesNameCell(3),
    ResultSpeciesNameCell(4), ResultSpeciesNameCell(5), ResultSpeciesNameCell(6), ResultSpeciesNameCell(7),
    ResultSpeciesNameCell(8), ResultSpeciesNameCell(9), ResultSpeciesNameCell(10),
};

// The kill flourish of the effect spawners reads two sheets of 1024 x 512
// in the result list: texture 0 (the digit atlas) carries its four labels
// and its icon, texture 100 its band, panel and glow, at the cells the
// spawners address in every list.
enum { kResultFlourishSheet = 100 };
constexpr UVRect kFlourishLabelCells[4] = {{4, 244, 128, 28}, {136, 244, 128, 28}, {268, 244, 128, 28},
                                           {400, 244, 128, 28}};
constexpr UVRect kFlourishIconCell = {900, 4, 40, 32};
constexpr UVRect kFlourishPanelCell = {636, 448, 320, 60}, kFlourishGlowCell = {636, 384, 320, 60},
                 kFlourishBandCell = {488, 500, 144, 8};

// kAtlasPanels: the score panel, the total panel, the summary frame, the
// chart frame and the axis labels, the game end heading, the bonus result's
// screen frame (a quarter-size cell drawn doubled over the whole monitor).
// The summary frame, drawn from y 101 on the touch-panel monitor, ends at
// y 365 where the total panel below it begins.
enum ResultPanelCell : uint32_t {
  kCellStagePanel = 0, kCellTotalPanel = 1, kCellSummaryFrame = 2, kCellChartFrame = 3,
  kCellAxisHit = 4, kCellAxisKill = 5, kCellAxisTime = 6, kCellAxisRange = 7, kCellAxisVital = 8,
  kCellTopBand = 9, kCellGameOverHeading = 10, kCellTitleHeading = 11, kCellPlayer1 = 12, kCellPlayer2 = 13,
  kCellDivider = 14, kCellScreenFrame = 15,
  kResultPanelCellCount = 16,
};
constexpr UVRect kResultCellsPanels[kResultPanelCellCount] = {
    {0, 0, 288, 64},    {0, 64, 288, 80},    {0, 160, 284, 264},  {300, 160, 260, 240},
    {600, 160, 64, 20}, {600, 184, 64, 20},  {600, 208, 64, 20},  {600, 232, 64, 20}, {600, 256, 64, 20},
    {0, 480, 640, 100}, {0, 600, 444, 72},   {0, 680, 248, 24},   {256, 680, 48, 24}, {312, 680, 48, 24},
    {0, 712, 248, 4},   {640, 720, 320, 240},
};
constexpr float kScreenFrameScale = 2.0f;

// kAtlasTie.
// The kill marks: a burst ring, the vital and the rare sign, and the glow
// behind them.
enum ResultTieCell : uint32_t {
  kCellTie = 0, kCellPromptSkip = 1, kCellPromptTouch = 2,
  kCellMarkBurst = 3, kCellMarkVital = 4, kCellMarkRare = 5, kCellMarkGlow = 6,
  kResultTieCellCount = 7,
};
constexpr UVRect kResultCellsTie[kResultTieCellCount] = {
    {0, 0, 308, 108}, {0, 128, 300, 32}, {0, 176, 328, 32},
    {344, 0, 96, 96}, {344, 104, 64, 64}, {416, 104, 64, 64}, {344, 176, 80, 80},
};

// kAtlasIcons: an 80 x 64 icon per species (0..10), then the rare set.
enum { kResultIconSpecies = 11, kResultIconCount = 22 };
constexpr UVRect ResultIconCell(int i) { return {(i % 11) * 88, (i / 11) * 72, 80, 64}; }

// The game end list's player titles: one 248 x 24 image per title index.
enum { kAtlasTitles = kResultAtlasCount, kResultTitleCells = 9 };
constexpr UVRect ResultTitleCell(int i) { return {4, 4 + 28 * i, 248, 24}; }

struct ResultCellSet {
  int32_t texture;
  const UVRect* cells;
  uint32_t count;
  uint32_t width, height;
};

// The set of a texture number, or null.
const ResultCellSet* ResultCellSetFor(int32_t texture);
// The texture number to bind for an atlas of the current list.
inline int32_t ResultTextureOf(int32_t atlas) { return atlas; }
// A digit or label cell of the digit atlas drawn at (x, y) with its size;
// nothing for a cell beyond the set.
void DrawResultCell(int32_t atlas, uint32_t cell, float x, float y, uint32_t colour, float sx = 1.0f,
                    float sy = 1.0f);
// The value's decimal digits (at least one; negative as 0), the last digit's
// left edge at x - advance; font 0 advances 17 px, font 1 24 px.
void DrawNumberRight(float x, float y, int64_t value, int font, uint32_t colour);
