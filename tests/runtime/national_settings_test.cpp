// National settings from WIN.INI's "intl" section and the environment file, seen through
// the pictures, the string comparison and the error texts that use them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/character_tables.h"
#include "runtime/dates.h"
#include "runtime/environment_file.h"
#include "runtime/errors.h"
#include "runtime/intl.h"
#include "runtime/picture.h"
#include "runtime/string_compare.h"

namespace kv {
namespace {

// Each test gets a fresh folder with paths for WIN.INI and KVR32.ENV. The files exist only once a
// test writes them.
class NationalSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir_template[] = "/tmp/kv_intl_XXXXXX";
    dir_ = mkdtemp(dir_template);
    ini_ = dir_ + "/WIN.INI";
    env_ = dir_ + "/KVR32.ENV";
  }
  void TearDown() override {
    // Loading with empty paths restores the built-in tables and texts, so no test's settings reach
    // the next one.
    LoadNationalSettings("", "");
    std::filesystem::remove_all(dir_);
  }
  void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  std::string dir_, ini_, env_;
};

const double kSep9 = DayNumber(2005, 9, 9);
const double kAfternoon = TimeValue(13, 5, 9, 0);

TEST_F(NationalSettingsTest, MissingFilesMeanTheDefaults) {
  // Neither file exists yet, so every layout uses its default.
  LoadNationalSettings(ini_, env_);
  EXPECT_EQ(FormatFunction(kSep9, "@D17"), "09/09/05");
  EXPECT_EQ(FormatFunction(kAfternoon, "@T7"), "01:05 PM");
  EXPECT_EQ(FormatFunction(kAfternoon, "@T8"), "01:05:09 PM");
  WriteFile(ini_, "[other]\nsTime=.\n");  // a WIN.INI without "intl"
  LoadNationalSettings(ini_, env_);
  EXPECT_EQ(FormatFunction(kSep9, "@D17"), "09/09/05");
  EXPECT_EQ(FormatFunction(TimeValue(9, 5, 0, 0), "@T7"), "09:05 AM");
  // Without settings, caption 64 is "Cancel" and 3 has no caption.
  EXPECT_EQ(ButtonCaption(64), "Cancel");
  EXPECT_EQ(ButtonCaption(3), "");
}

TEST_F(NationalSettingsTest, IntlSectionShapesLayoutsSevenToEighteen) {
  // iTime=1 selects 24 hours, iTLzero=0 drops the hour's leading zero, giving " 9.05.00", and
  // sTime sets the time separator.
  WriteFile(ini_,
            "[Intl]\r\niTime=1\r\niTLzero=0\r\nsTime=.\r\n"
            "sShortDate=dd.MM.yyyy\r\nsLongDate=dddd, d. MMMM yyyy\r\n");
  LoadNationalSettings(ini_, env_);
  EXPECT_EQ(FormatFunction(kSep9, "@D17"), "09.09.2005");
  EXPECT_EQ(FormatFunction(kSep9, "@D18"), " 9. September 2005");
  EXPECT_EQ(FormatFunction(kAfternoon, "@T7"), "13.05");
  EXPECT_EQ(FormatFunction(TimeValue(9, 5, 0, 0), "@T8"), " 9.05.00");
  // A trailing '-' swaps the date separator of layout 17.
  EXPECT_EQ(FormatFunction(kSep9, "@D17-"), "09-09-2005");
  EXPECT_EQ(DeformatFunction("24.12.2005", "@D17"), std::to_string(DayNumber(2005, 12, 24)));
  EXPECT_EQ(DeformatFunction("13.05", "@T7"), std::to_string(TimeValue(13, 5, 0, 0)));

  WriteFile(ini_, "[intl]\ns1159=vm\ns2359=nmx\n");  // suffixes are cut to two characters
  LoadNationalSettings(ini_, env_);
  EXPECT_EQ(FormatFunction(kAfternoon, "@T3"), " 1:05nm");
}

TEST_F(NationalSettingsTest, EnvironmentFileChangesNamesOrderAndMessages) {
  WriteFile(env_,
            "ZPHMONTH=Januar,Februar,M\xE4rz,April,Mai,Juni,Juli,August,September,Oktober,"
            "November,Dezember\r\n"
            "zphmon = Jan,Feb,M\xE4r,Apr,Mai,Jun,Jul,Aug,Sep,Okt,Nov,Dez\r\n"
            "ZPHCHARSET=WINDOWS\r\n"
            "ZPHCOLSEQ=\"A\xC4"
            "BCDEFGHIJKLMNO\xD6PQRSTU\xDCVWXYZ\"\r\n"
            "ZPHMSG=35,Datensatz nicht gefunden\r\n"
            "ZPHMSG=47 \"Falsche Satzbeschreibung\"\r\n"
            "ZPHAMPM=vm,nm\r\n"
            "ZPHBUTTON=&Ja?,,&Nein\r\n"
            "ZPHUNKNOWN=whatever\r\n"
            "ZPHTHISKEYISFARTOOLONGTOBEAKEYATALL=1\r\n"
            "no equals sign here\r\n");
  LoadNationalSettings(ini_, env_);

  // Month names in FORMAT and back.
  const double march = DayNumber(1997, 3, 5);
  EXPECT_EQ(FormatFunction(march, "@D4"), "M\xE4rz       5, 1997");
  EXPECT_EQ(FormatFunction(march, "@D3"), "M\xE4r  5, 1997");
  EXPECT_EQ(FormatFunction(DayNumber(1997, 10, 5), "@D8"), " 5 Okt 1997");
  // Month names are matched regardless of case when read back, so "mÄrz" gives the day number of 5
  // March 1997.
  EXPECT_EQ(DeformatFunction("5 m\xC4rz 1997", "@D8"), std::to_string(static_cast<int>(march)));
  EXPECT_EQ(FormatFunction(kAfternoon, "@T3"), " 1:05nm");

  // The collation order in a case-insensitive key order.
  std::vector<std::string> names = {"\xD6l", "zebra", "Apfel", "\xE4rger", "Ofen", "Bach"};
  // Each name is padded to 10 blanks and transformed in place without case, then compared by
  // bytes. ZPHCOLSEQ puts Ä between A and B and Ö between O and P.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    std::string ka = a, kb = b;
    ka.resize(10, ' ');
    kb.resize(10, ' ');
    CollationTransform(reinterpret_cast<uint8_t*>(ka.data()), 10, true);
    CollationTransform(reinterpret_cast<uint8_t*>(kb.data()), 10, true);
    return std::memcmp(ka.data(), kb.data(), 10) < 0;
  });
  std::vector<std::string> expected = {"Apfel", "\xE4rger", "Bach", "Ofen", "\xD6l", "zebra"};
  EXPECT_EQ(names, expected);

  // Message overrides in ERROR().
  Post(35);
  EXPECT_EQ(ErrorText(), "Datensatz nicht gefunden");
  Post(47);
  EXPECT_EQ(ErrorText(), "Falsche Satzbeschreibung");

  // The three ZPHBUTTON items map to captions 1, 2 and 4.
  EXPECT_EQ(ButtonCaption(1), "&Ja?");
  EXPECT_EQ(ButtonCaption(2), "&Yes");  // an empty item keeps the caption
  EXPECT_EQ(ButtonCaption(4), "&Nein");

  // Reloading without the file restores the built-in tables and texts.
  LoadNationalSettings("", "");
  Post(35);
  EXPECT_NE(ErrorText(), "Datensatz nicht gefunden");
  EXPECT_EQ(FormatFunction(march, "@D3"), "Mar  5, 1997");
  // Without the environment file, Ä again sorts after B by its code.
  EXPECT_GT(CompareStrings("\xC4", "B"), 0);  // code order again
}

TEST_F(NationalSettingsTest, EnvironmentFileLineRules) {
  // Blanks and quotes around values are trimmed, a lone \r ends a line, a message without a number
  // is skipped, and \x1A ends the file, so message 37 is never read.
  WriteFile(env_,
            "ZPHAMPM = \"mo,af\" \t\n"
            "ZPHCASE=\xC9\xE9 \xC4\xE4\n"
            "ZPHDIGRAPH=\xDF=SS,\xC6"
            "AE\r"
            "ZPHMSG=abc,not a number\n"
            "ZPHMSG=36,kept\x1AZPHMSG=37,after the end of file\n");
  LoadNationalSettings(ini_, env_);
  EXPECT_EQ(National().morning_suffix, "mo");
  EXPECT_EQ(National().afternoon_suffix, "af");
  EXPECT_EQ(Upper("\xE9\xE4"), "\xC9\xC4");
  EXPECT_EQ(CompareStrings("Stra\xDF"
                           "e",
                           "STRASSE", true),
            0);
  EXPECT_EQ(CompareStrings("\xC6", "AE"), 0);
  EXPECT_EQ(MessageText(36), "kept");
  EXPECT_NE(MessageText(37), "after the end of file");
}

TEST_F(NationalSettingsTest, EnvironmentFileIsNamedAfterTheProgram) {
  std::string path = DefaultEnvironmentPath();
  // The default environment file is named after the running program, here runtime_tests, with
  // ".ENV" appended.
  EXPECT_EQ(std::filesystem::path(path).filename(), "runtime_tests.ENV");
  EXPECT_TRUE(std::filesystem::path(path).is_absolute());
}

}  // namespace
}  // namespace kv
