// Picture loading and the PCX decoder.
//
// PCX header (128 bytes, little-endian):
//   OFFSET SIZE MEANING
//   0      1    manufacturer, 0x0A
//   2      1    encoding, 1 = run-length
//   3      1    bits per pixel per plane
//   4      8    xmin, ymin, xmax, ymax (inclusive)
//   16     48   16-colour palette (RGB triples)
//   65     1    number of planes
//   66     2    bytes per scan line per plane (even)
// Run-length coding: a byte with its two top bits set holds a count in its low six bits
// and repeats the byte that follows; any other byte stands for itself. The 256-colour
// palette is the last 769 bytes: 0x0C then 768 bytes of RGB.
#include "images/picture_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cstdint>
#include <vector>

namespace kv {
namespace {

constexpr int kHeaderSize = 128;
constexpr int kMaxSide = 16384;

int Word(const QByteArray& b, int offset) {
  return static_cast<uint8_t>(b[offset]) | static_cast<uint8_t>(b[offset + 1]) << 8;
}

QString FindCaseInsensitive(const QString& path) {
  if (QFileInfo::exists(path)) return path;
  QFileInfo info(path);
  QDir dir = info.dir();
  for (const QString& entry : dir.entryList(QDir::Files)) {
    if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  }
  return {};
}

}  // namespace

QImage DecodePcx(const QByteArray& bytes) {
  if (bytes.size() < kHeaderSize || static_cast<uint8_t>(bytes[0]) != 0x0A || bytes[2] != 1) {
    return {};
  }
  const int bits = static_cast<uint8_t>(bytes[3]);
  const int planes = static_cast<uint8_t>(bytes[65]);
  const int width = Word(bytes, 8) - Word(bytes, 4) + 1;
  const int height = Word(bytes, 10) - Word(bytes, 6) + 1;
  const int line_bytes = Word(bytes, 66);
  const bool supported =
      (bits == 1 && (planes == 1 || planes == 4)) || (bits == 8 && (planes == 1 || planes == 3));
  if (!supported || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      line_bytes * 8 < width * bits) {
    return {};
  }

  // Run-length decode every scan line (all planes of a line follow each other).
  const int scan_size = line_bytes * planes;
  std::vector<uint8_t> pixels(static_cast<size_t>(scan_size) * height);
  int in = kHeaderSize;
  size_t out = 0;
  while (out < pixels.size()) {
    if (in >= bytes.size()) return {};
    uint8_t b = static_cast<uint8_t>(bytes[in++]);
    int count = 1;
    if ((b & 0xC0) == 0xC0) {
      count = b & 0x3F;
      if (in >= bytes.size()) return {};
      b = static_cast<uint8_t>(bytes[in++]);
    }
    while (count-- > 0 && out < pixels.size())
      pixels[out++] = b;
  }

  QImage image(width, height, QImage::Format_RGB32);
  std::vector<QRgb> palette(256, qRgb(0, 0, 0));
  if (bits == 8 && planes == 1) {
    const int at = bytes.size() - 769;
    if (at < in || static_cast<uint8_t>(bytes[at]) != 0x0C) return {};
    for (int i = 0; i < 256; ++i) {
      palette[i] = qRgb(static_cast<uint8_t>(bytes[at + 1 + 3 * i]),
                        static_cast<uint8_t>(bytes[at + 2 + 3 * i]),
                        static_cast<uint8_t>(bytes[at + 3 + 3 * i]));
    }
  } else if (bits == 1) {
    for (int i = 0; i < 16; ++i) {
      palette[i] =
          qRgb(static_cast<uint8_t>(bytes[16 + 3 * i]), static_cast<uint8_t>(bytes[17 + 3 * i]),
               static_cast<uint8_t>(bytes[18 + 3 * i]));
    }
    if (planes == 1) {
      palette[0] = qRgb(0, 0, 0);
      palette[1] = qRgb(255, 255, 255);
    }
  }

  for (int y = 0; y < height; ++y) {
    const uint8_t* line = &pixels[static_cast<size_t>(y) * scan_size];
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if (bits == 8 && planes == 3) {
        row[x] = qRgb(line[x], line[line_bytes + x], line[2 * line_bytes + x]);
      } else if (bits == 8) {
        row[x] = palette[line[x]];
      } else {
        int index = 0;
        for (int p = 0; p < planes; ++p) {
          int bit = (line[p * line_bytes + x / 8] >> (7 - x % 8)) & 1;
          index |= bit << p;
        }
        row[x] = palette[index];
      }
    }
  }
  return image;
}

QImage LoadPicture(const std::string& name) {
  if (name.empty()) return {};
  QString path = QString::fromLocal8Bit(name.c_str());
  if (!path.startsWith(QLatin1Char(':'))) path = FindCaseInsensitive(path);
  if (path.isEmpty()) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.readAll();
  if (path.endsWith(QLatin1String(".pcx"), Qt::CaseInsensitive)) return DecodePcx(bytes);
  QImage image;
  image.loadFromData(bytes);  // GIF, JPEG and whatever else Qt's decoders know
  return image;
}

}  // namespace kv
