// Page files: one report page on disk, between the report and its preview.
//
//   OFFSET  SIZE  MEANING (little-endian)
//   0       4     key 0x9AC6CDD7
//   4       2     handle, 0
//   6       2     left, 0
//   8       2     top, 0
//   10      2     right: the sheet's width (printable width plus twice the left offset)
//   12      2     bottom: the sheet's height (printable height plus twice the top offset)
//   14      2     units per inch: the larger of the printer's two resolutions
//   16      4     reserved, 0
//   20      2     checksum: XOR of the ten 16-bit words before it
//                 (= 0x5711 ^ right ^ bottom ^ units per inch)
//   22      -     the page as a vector picture (page_picture.h), in the header's units
// Both sheet sizes are in the one unit: the axis of the smaller resolution is scaled up
// to the larger (its size times the larger resolution divided by its own).
//
// A page file is made with mkstemp in $TMPDIR (default /tmp) under a name starting with
// "ZPH", so it is private to the user (mode 0600). The program keeps the names of the
// page files it has made and not yet removed: the report removes its own when it closes,
// and a halt removes whatever is left (RemoveAllPageFiles runs on the halt path), and so
// does a crash (RemovePageFilesOnCrash).
#pragma once

#include <cstdint>
#include <string>

#include "ui/page_picture.h"
#include "ui/print_device.h"

namespace kv {

constexpr uint32_t kPageFileKey = 0x9AC6CDD7;
constexpr size_t kPageHeaderSize = 22;

struct PageHeader {
  uint16_t right = 0;
  uint16_t bottom = 0;
  uint16_t units_per_inch = 0;
  uint16_t checksum = 0;
};

// The header for a page of this geometry; false when the sheet does not fit 16 bits.
[[nodiscard]] bool HeaderFor(const PageGeometry& geometry, PageHeader* out);
uint16_t HeaderChecksum(const PageHeader& header);   // over the ten words before it
std::string EncodeHeader(const PageHeader& header);  // the 22 bytes
// Reads the 22 bytes; false when the key or the checksum is wrong.
[[nodiscard]] bool DecodeHeader(std::string_view bytes, PageHeader* out);

// Writes a new page file and returns its path; "" when it cannot be written (the error
// state holds the system error, and nothing is left behind).
std::string WritePageFile(const PageHeader& header, const PagePicture& page);
// Reads a page file; false when it cannot be read or is not a page file.
[[nodiscard]] bool ReadPageFile(const std::string& path, PageHeader* header, PagePicture* page);
// Reads only the header (the natural size of a page picture).
[[nodiscard]] bool ReadPageHeader(const std::string& path, PageHeader* header);

// A page picture's own size on screen, in dialog units: the sheet at 64 units per inch
// across and 56 down (a page at 100 percent). False when `path` is not a page file.
constexpr int kPageUnitsPerInchX = 64;
constexpr int kPageUnitsPerInchY = 56;
bool PagePictureUnits(const std::string& path, int* width, int* height);

// Removes a page file this program made (the name is forgotten either way).
void RemovePageFile(const std::string& path);
// Removes every page file this program made and has not removed.
void RemoveAllPageFiles();
// A crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) or an interrupt from the terminal
// (SIGINT, SIGQUIT) removes the page files first, since they hold record contents; the
// signal then takes its usual course. Only SIGKILL and a power cut leave them behind. For
// the desktop program's start, once.
void RemovePageFilesOnCrash();
// The directory page files go to: $TMPDIR, else /tmp.
std::string PageFileDirectory();

}  // namespace kv
