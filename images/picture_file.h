// Pictures for image controls. A control names its picture by file name ("KVSPLASH.GIF")
// or by Qt resource path (":/..."). A file name is looked up like the data files: first
// as given, then by a case-insensitive match in its directory. GIF and JPEG go through
// Qt's decoders; PCX through DecodePcx.
#pragma once

#include <QImage>
#include <string>

namespace kv {

// The decoded picture, or a null image when the name finds no readable picture.
QImage LoadPicture(const std::string& name);

// Decodes a PCX picture: run-length coded scan lines of 1 bit x 1 or 4 planes (the
// header's 16-colour palette), 8 bits x 1 plane (the 256-colour palette after the 0x0C
// marker at the end of the file) or 8 bits x 3 planes (red, green and blue). Returns a
// null image for anything else or for a short or damaged file.
QImage DecodePcx(const QByteArray& bytes);

}  // namespace kv
