// Lays window screenshots out as one contact sheet at full size, one
// picture a row, each under a caption strip in our font:
//   contact_sheet OUT.png CAPTION=SHOT.png ...
// scripts/contact_sheet runs the game from an input script and calls it
// with the shots it picks.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/lib/bitmap_font.h"
#include "tools/lib/dds_writer.h"

namespace {

// Stacks PNG screenshots into one image, each below a caption strip. The first pass over the
// arguments decodes all shots and adds up the sheet's size; the second draws each caption and
// copies the pixels under it, with y as the running top edge. Nothing is written until every shot
// has been read, so an unreadable one leaves no output.
constexpr int kCaptionRows = 28, kCaptionCell = 16;
constexpr uint32_t kCaptionInk = 0xFFD040FFu, kCaptionBack = 0x202020FFu, kOutline = 0x000000FFu;

struct Shot {
  std::string caption;
  png_image png;
  std::vector<uint8_t> rgba;
};

bool ReadShot(const std::string& path, Shot* s) {
  // libpng's simplified reader wants the struct zeroed and its version set before the first call,
  // which then fills in width and height.
  memset(&s->png, 0, sizeof s->png);
  s->png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&s->png, path.c_str())) {
    fprintf(stderr, "contact_sheet: cannot read %s\n", path.c_str());
    return false;
  }
  // Must be set between the two read calls: it makes libpng convert any PNG to four bytes a pixel,
  // and the buffer size below depends on it.
  s->png.format = PNG_FORMAT_RGBA;
  s->rgba.resize(PNG_IMAGE_SIZE(s->png));
  if (!png_image_finish_read(&s->png, nullptr, s->rgba.data(), 0, nullptr)) {
    fprintf(stderr, "contact_sheet: cannot decode %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: contact_sheet OUT.png CAPTION=SHOT.png ...\n");
    return 2;
  }
  std::vector<Shot> shots(static_cast<size_t>(argc - 2));
  uint32_t width = 0, height = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // Splits at the first '=', so a caption cannot contain one. Without any, the whole argument is
    // the path and the caption is empty.
    const size_t eq = arg.find('=');
    Shot& s = shots[static_cast<size_t>(i - 2)];
    s.caption = eq == std::string::npos ? "" : arg.substr(0, eq);
    if (!ReadShot(eq == std::string::npos ? arg : arg.substr(eq + 1), &s)) return 1;
    if (s.png.width > width) width = s.png.width;
    height += kCaptionRows + s.png.height;
  }
  DdsImage sheet = MakeDdsImage(width, height, kCaptionBack);
  uint32_t y = 0;
  for (Shot& s : shots) {
    for (char& c : s.caption) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    DrawFontText(sheet, 6, static_cast<int>(y) + (kCaptionRows - kCaptionCell) / 2, kCaptionCell, kCaptionCell,
                 s.caption.c_str(), kCaptionInk, kOutline);
    y += kCaptionRows;
    // Copied row by row because a shot may be narrower than the sheet; the rest of the row keeps
    // the background colour.
    for (uint32_t row = 0; row < s.png.height; ++row)
      memcpy(sheet.At(0, y + row), &s.rgba[static_cast<size_t>(row) * s.png.width * 4], s.png.width * 4);
    y += s.png.height;
  }
  png_image out = {};
  out.version = PNG_IMAGE_VERSION;
  out.width = width;
  out.height = height;
  out.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&out, argv[1], 0, sheet.rgba.data(), 0, nullptr)) {
    fprintf(stderr, "contact_sheet: cannot write %s\n", argv[1]);
    return 1;
  }
  printf("contact_sheet: %zu shots in %s (%ux%u)\n", shots.size(), argv[1], width, height);
  return 0;
}
