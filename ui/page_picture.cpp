// Encoding, decoding and replaying vector pictures (layout in page_picture.h).
#include "ui/page_picture.h"

#include <algorithm>

namespace kv {
namespace {

// DecodePicture refuses bytes that do not start with this tag and version.
constexpr char kTag[4] = {'K', 'V', 'V', 'P'};
constexpr uint16_t kVersion = 1;

void Put16(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>(v >> 8));
}
void Put32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A cursor over the bytes whose reads do not check bounds: each read is guarded by a preceding
// Has.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool Has(size_t n) const { return bytes_.size() - at_ >= n; }
  uint16_t U16() {
    auto b = [this](size_t i) {
      return static_cast<uint16_t>(static_cast<uint8_t>(bytes_[at_ + i]));
    };
    uint16_t v = static_cast<uint16_t>(b(0) | b(1) << 8);
    at_ += 2;
    return v;
  }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[at_ + i])) << (8 * i);
    at_ += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint8_t U8() { return static_cast<uint8_t>(bytes_[at_++]); }
  std::string_view Take(size_t n) {
    std::string_view s = bytes_.substr(at_, n);
    at_ += n;
    return s;
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// Builds one record's payload: the box first (16 bytes), then the op's fields. Text carries no
// length for its own bytes, so the decoder takes the rest of the payload. A 5-byte face and
// 10-byte text give 16 + 4 + 2 + 2 + 1 + 5 + 10 = 40 bytes; faces over 255 bytes are cut to 255.
std::string Payload(const PictureItem& item) {
  std::string p;
  auto box = [&p, &item] {
    Put32(&p, static_cast<uint32_t>(item.x));
    Put32(&p, static_cast<uint32_t>(item.y));
    Put32(&p, static_cast<uint32_t>(item.width));
    Put32(&p, static_cast<uint32_t>(item.height));
  };
  switch (item.op) {
    case PictureOp::kText:
      box();
      Put32(&p, static_cast<uint32_t>(item.font_height));
      Put16(&p, item.style);
      Put16(&p, static_cast<uint16_t>(item.align));
      p.push_back(static_cast<char>(std::min<size_t>(item.face.size(), 255)));
      p.append(item.face, 0, 255);
      p.append(item.text);
      break;
    case PictureOp::kLine:
      box();
      Put32(&p, static_cast<uint32_t>(item.pen));
      break;
    case PictureOp::kBox:
      box();
      Put32(&p, static_cast<uint32_t>(item.pen));
      Put32(&p, item.fill);
      break;
    case PictureOp::kImage:
      box();
      p.append(item.text);
      break;
    case PictureOp::kEnd:
      break;
  }
  return p;
}

// Multiplies in 64 bits to avoid overflow, then divides with rounding. With 3·1/2, (3 + 1)/2 = 2;
// with −3·1/2, −((3 + 1)/2) = −2.
int32_t Scaled(int32_t v, int64_t num, int64_t den) {
  int64_t n = static_cast<int64_t>(v) * num;
  // Rounded to the nearest unit, halves away from zero.
  return static_cast<int32_t>(n >= 0 ? (n + den / 2) / den : -((-n + den / 2) / den));
}

}  // namespace

// Each item is a copy, so `other` is left as it was. Only positions are moved; sizes, pen and font
// height are only scaled, and fill, style, face and text are kept.
void PagePicture::Append(const PagePicture& other, int32_t dx, int32_t dy, int64_t scale_num,
                         int64_t scale_den) {
  for (PictureItem item : other.items) {
    item.x = Scaled(item.x, scale_num, scale_den) + dx;
    item.y = Scaled(item.y, scale_num, scale_den) + dy;
    item.width = Scaled(item.width, scale_num, scale_den);
    item.height = Scaled(item.height, scale_num, scale_den);
    item.pen = Scaled(item.pen, scale_num, scale_den);
    item.font_height = Scaled(item.font_height, scale_num, scale_den);
    items.push_back(std::move(item));
  }
}

// Starting at 0 means an empty picture, or one lying wholly above its origin, reports 0; bottom()
// handles negative heights.
int32_t PagePicture::Bottom() const {
  int32_t bottom = 0;
  for (const PictureItem& item : items)
    bottom = std::max(bottom, item.bottom());
  return bottom;
}

// Builds into a local buffer and appends only on success, so `out` is untouched when a payload is
// too large. The size check comes before the size is narrowed to 16 bits.
bool EncodePicture(const PagePicture& picture, std::string* out) {
  std::string bytes(kTag, sizeof kTag);
  Put16(&bytes, kVersion);
  for (const PictureItem& item : picture.items) {
    std::string payload = Payload(item);
    if (payload.size() > kMaxPicturePayload) return false;
    Put16(&bytes, static_cast<uint16_t>(item.op));
    Put16(&bytes, static_cast<uint16_t>(payload.size()));
    bytes += payload;
  }
  Put16(&bytes, static_cast<uint16_t>(PictureOp::kEnd));
  Put16(&bytes, 0);
  out->append(bytes);
  return true;
}

// Decodes into a local picture and assigns it only on success. The Has checks ensure the text and
// image lengths derived from `size` are never negative. Bytes left over in a line or box payload
// are ignored.
bool DecodePicture(std::string_view bytes, PagePicture* out) {
  Reader r(bytes);
  if (!r.Has(6) || r.Take(4) != std::string_view(kTag, 4) || r.U16() != kVersion) return false;
  PagePicture picture;
  for (;;) {
    if (!r.Has(4)) return false;
    auto op = static_cast<PictureOp>(r.U16());
    size_t size = r.U16();
    if (!r.Has(size)) return false;
    if (op == PictureOp::kEnd) break;
    Reader p(r.Take(size));
    PictureItem item;
    item.op = op;
    if (!p.Has(16)) return false;
    item.x = p.I32();
    item.y = p.I32();
    item.width = p.I32();
    item.height = p.I32();
    switch (op) {
      case PictureOp::kText: {
        if (!p.Has(9)) return false;
        item.font_height = p.I32();
        item.style = p.U16();
        item.align = static_cast<TextAlign>(p.U16());
        size_t face = p.U8();
        if (!p.Has(face)) return false;
        item.face = p.Take(face);
        item.text = p.Take(size - 16 - 9 - face);
        break;
      }
      case PictureOp::kLine:
        if (!p.Has(4)) return false;
        item.pen = p.I32();
        break;
      case PictureOp::kBox:
        if (!p.Has(8)) return false;
        item.pen = p.I32();
        item.fill = p.U32();
        break;
      case PictureOp::kImage:
        item.text = p.Take(size - 16);
        break;
      default:
        return false;
    }
    picture.items.push_back(std::move(item));
  }
  *out = std::move(picture);
  return true;
}

}  // namespace kv
