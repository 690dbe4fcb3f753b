// The front-end screens' art: the logo pages of our studio, the title
// sheet, the menu background's band sheet, the stage select's overlay,
// picture and map sheets, the weapon select's sheets, the tips pictures,
// the still image and the bonus title's sheets. Each picture is one builder
// fed by small tables; the cells sit where the screens' code addresses
// them. Paths are relative to the data root.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/dds_writer.h"

// A canvas drawn at the monitor's 640 x 480 and stretched to the
// 1024 x 512 texture a full-screen picture is stored in.
DdsImage FullScreenPicture(const DdsImage& canvas);

// The stage at position `stage` (0 to 12) of the 13-stage order as the
// stage select shows it: its picture in the w x h rectangle at (x, y), and
// its name plate (its scene name on a 30-pixel band, w wide) from (x, y).
// The result's stage cards show the same picture and plate.
enum { kStageOrderStages = 13 };
void PaintStagePicture(DdsImage& img, int x, int y, int w, int h, int stage);
void PaintStageNamePlate(DdsImage& img, int x, int y, int w, int stage);

DdsImage LogoPage(int page);
DdsImage TitleSheet();
DdsImage MenuBandSheet();
DdsImage StageSelectOverlaySheet();
DdsImage StageSelectPictureSheet();
DdsImage StageSelectMap();
DdsImage WeaponSelectSheet();
DdsImage WeaponSelectBackSheet();
DdsImage NameEntryDigitSheet();
DdsImage TipsPicture(int tip);
DdsImage StillImagePicture();
DdsImage BonusTitleSheet();
DdsImage BonusTitleSmallSheet();

// Writes every picture, the screens' texture lists, the band sheet's row of
// the static list and the screens' scene sets below root (with a trailing
// '/'); false when a file cannot be written.
bool WriteScreenArt(const char* root);
