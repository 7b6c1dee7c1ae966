#include "images/picture_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <filesystem>
#include <string>

namespace kv {
namespace {

// A PCX header for a `width` x `height` picture.
QByteArray PcxHeader(int bits, int planes, int width, int height, int line_bytes) {
  QByteArray h(128, '\0');
  h[0] = 0x0A;
  h[1] = 5;
  h[2] = 1;
  h[3] = static_cast<char>(bits);
  h[8] = static_cast<char>(width - 1);
  h[10] = static_cast<char>(height - 1);
  h[65] = static_cast<char>(planes);
  h[66] = static_cast<char>(line_bytes);
  return h;
}

TEST(Pcx, EightBitPaletteWithRunsDecodes) {
  // 4 x 2: line one is a run of four index-1 pixels (0xC4 0x01), line two is 2, 3, 2, 3
  // with 3 written as a run of one because its top bits would read as a count.
  QByteArray file = PcxHeader(8, 1, 4, 2, 4);
  file.append("\xC4\x01\x02\xC1\x03\x02\xC1\x03", 8);
  QByteArray palette(769, '\0');
  palette[0] = 0x0C;
  palette[1 + 3] = static_cast<char>(255);      // 1: red
  palette[1 + 6 + 1] = static_cast<char>(255);  // 2: green
  palette[1 + 9 + 2] = static_cast<char>(255);  // 3: blue
  file.append(palette);
  QImage image = DecodePcx(file);
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image.size(), QSize(4, 2));
  for (int x = 0; x < 4; ++x)
    EXPECT_EQ(image.pixel(x, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(0, 1), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(3, 1), qRgb(0, 0, 255));
}

TEST(Pcx, TrueColourAndMonochrome) {
  QByteArray rgb = PcxHeader(8, 3, 2, 1, 2);
  rgb.append("\x0A\x0B\x14\x15\x1E\x1F", 6);  // red plane, green plane, blue plane
  QImage image = DecodePcx(rgb);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixel(0, 0), qRgb(10, 20, 30));
  EXPECT_EQ(image.pixel(1, 0), qRgb(11, 21, 31));

  QByteArray mono = PcxHeader(1, 1, 3, 1, 2);
  mono.append("\xA0\x00", 2);  // 101 then padding
  image = DecodePcx(mono);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(2, 0), qRgb(255, 255, 255));
}

TEST(Pcx, DamagedOrUnsupportedFilesGiveNoPicture) {
  QByteArray good = PcxHeader(8, 3, 2, 1, 2);
  good.append("\x0A\x0B\x14\x15\x1E\x1F", 6);
  EXPECT_TRUE(DecodePcx(good.left(130)).isNull());  // scan lines cut short
  EXPECT_TRUE(DecodePcx(good.left(100)).isNull());  // header cut short
  QByteArray wrong = good;
  wrong[0] = 0x0B;
  EXPECT_TRUE(DecodePcx(wrong).isNull());
  QByteArray four_bit = PcxHeader(4, 1, 2, 1, 2);
  four_bit.append("\x00\x00", 2);
  EXPECT_TRUE(DecodePcx(four_bit).isNull());
  QByteArray no_palette = PcxHeader(8, 1, 2, 1, 2);
  no_palette.append("\x01\x01", 2);
  EXPECT_TRUE(DecodePcx(no_palette).isNull());
}

TEST(LoadPicture, FindsFilesWhateverTheirLetterCase) {
  int argc = 1;
  char name[] = "image_tests";
  char* argv[] = {name};
  QCoreApplication app(argc, argv);  // Qt's decoders are plug-ins; no screen is needed
  auto dir = std::filesystem::temp_directory_path() / ("kvpictures-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  QImage source(3, 2, QImage::Format_RGB32);
  source.fill(qRgb(200, 10, 10));
  ASSERT_TRUE(source.save(QString::fromStdString((dir / "splash.jpg").string()), "JPG"));

  QImage loaded = LoadPicture((dir / "SPLASH.JPG").string());
  ASSERT_FALSE(loaded.isNull());
  EXPECT_EQ(loaded.size(), QSize(3, 2));
  EXPECT_GT(qRed(loaded.pixel(1, 1)), 150);
  EXPECT_TRUE(LoadPicture((dir / "missing.gif").string()).isNull());
  EXPECT_TRUE(LoadPicture("").isNull());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kv
