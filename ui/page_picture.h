// Vector pictures of report bands and pages: text runs, lines, boxes and images.
//
// A band is recorded once as a picture of its controls and replayed into each page it is
// placed on; a page is a picture of the whole sheet. Coordinates are whole units of the
// picture's own scale (a band: thousandths of an inch from the band's top-left corner; a
// page: units of the page file's header, from the sheet's top-left corner). Text runs
// are single lines: the report engine has wrapped them before they are recorded, so a
// renderer draws each run at the top-left of its box without wrapping or clipping.
//
// Encoded form (little-endian), as it follows the header of a page file:
//   OFFSET  SIZE  MEANING
//   0       4     tag "KVVP"
//   4       2     version, 1
//   6       -     records, each: op (2), payload size n (2), payload (n); op 0 ends
//
//   op  item   payload
//   1   text   x, y, width, height (4 each), font height (4), style bits (2), alignment
//              (2), face length f (1), face (f), the text's bytes (the rest; Windows-1252)
//   2   line   x1, y1, x2, y2, pen width (4 each)
//   3   box    x, y, width, height, pen width (4 each; pen 0 = no outline), fill colour
//              (4: 0x00RRGGBB, 0xFFFFFFFF = no fill)
//   4   image  x, y, width, height (4 each), the picture's name (the rest)
// A payload holds at most 65535 bytes; an item that would need more is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class PictureOp : uint16_t { kEnd = 0, kText = 1, kLine = 2, kBox = 3, kImage = 4 };
enum class TextAlign : uint16_t { kLeft = 0, kRight = 1, kCenter = 2 };

constexpr uint32_t kNoFill = 0xFFFFFFFF;
constexpr size_t kMaxPicturePayload = 0xFFFF;

struct PictureItem {
  PictureOp op = PictureOp::kText;
  // Text, box, image: the box. Line: from (x, y) to (x + width, y + height).
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pen = 0;          // line and box outline width
  uint32_t fill = kNoFill;  // box fill
  // Text.
  std::string face;  // "" = the default sans-serif face
  int32_t font_height = 0;
  uint16_t style = 0;  // FONT:: bits
  TextAlign align = TextAlign::kLeft;
  std::string text;  // the text run, or the image's picture name

  int32_t top() const { return height < 0 ? y + height : y; }
  int32_t bottom() const { return height < 0 ? y : y + height; }
  bool operator==(const PictureItem&) const = default;
};

struct PagePicture {
  std::vector<PictureItem> items;

  // Replays `other` into this picture: each coordinate (and size, pen and font height)
  // multiplied by `scale_num / scale_den`, then moved by (dx, dy).
  void Append(const PagePicture& other, int32_t dx, int32_t dy, int64_t scale_num = 1,
              int64_t scale_den = 1);
  // The lowest bottom edge of any item (0 when empty).
  int32_t Bottom() const;
  bool operator==(const PagePicture&) const = default;
};

// The encoded form; false (and nothing appended) when an item's payload would pass
// kMaxPicturePayload.
[[nodiscard]] bool EncodePicture(const PagePicture& picture, std::string* out);
// Reads an encoded picture; false for a wrong tag or version, a record that runs past the
// end, an unknown op or a missing end record.
[[nodiscard]] bool DecodePicture(std::string_view bytes, PagePicture* out);

}  // namespace kv
