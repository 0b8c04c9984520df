// pitch_png: a pitch picture from a PNG and back, so that anyone can paint a
// pitch in a paint program.
//
//   pitch_png to-ter in.png out.TER   a 720 x 176 PNG in the 16 EGA colours
//   pitch_png to-png in.TER out.png   a palette PNG of those 16 colours
//
// A PNG of another size, or with any pixel that is not exactly one of the 16
// colours, is refused (exit code 1) and nothing is written. A pitch file that
// lacks its end byte or holds too many or too few pixels is converted as far
// as it goes, with a warning.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "ega_palette.h"
#include "pitch_codec.h"
#include "png_io.h"

namespace {

using namespace pitchart;

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

int Fail(const std::string& message) {
  std::cerr << "pitch_png: " << message << "\n";
  return 1;
}

int ToTer(const std::string& in, const std::string& out) {
  RgbaPicture picture;
  std::string error;
  if (!ReadPng(in, picture, error)) return Fail(error);
  if (picture.width != kPitchWidth || picture.height != kPitchHeight) {
    return Fail(in + " is " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                " pixels; a pitch picture must be 720 x 176");
  }
  std::vector<uint8_t> colours(kPitchPixels);
  for (int i = 0; i < kPitchPixels; ++i) {
    const uint32_t rgba = picture.pixels[static_cast<std::size_t>(i)];
    const std::string where = in + ": the pixel at x = " + std::to_string(i % kPitchWidth) +
                              ", y = " + std::to_string(i / kPitchWidth) + " (from 0 at the top left)";
    if ((rgba & 0xFF) != 0xFF) {
      return Fail(where + " is not opaque (colour #" + Hex(rgba >> 8, 6) + ", alpha " + std::to_string(rgba & 0xFF) +
                  "); a pitch has no transparent pixels");
    }
    const auto k = EgaColourOf(rgba >> 8);
    if (!k) {
      return Fail(where + " has colour #" + Hex(rgba >> 8, 6) +
                  ", which is not one of the 16 EGA colours (000000 0000AA 00AA00 00AAAA AA0000 AA00AA AA5500 "
                  "AAAAAA 555555 5555FF 55FF55 55FFFF FF5555 FF55FF FFFF55 FFFFFF)");
    }
    colours[static_cast<std::size_t>(i)] = *k;
  }
  const std::vector<uint8_t> bytes = EncodePitch(colours);
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) return Fail("cannot write " + out);
  return 0;
}

int ToPng(const std::string& in, const std::string& out) {
  std::ifstream file(in, std::ios::binary);
  if (!file) return Fail("cannot open " + in);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return Fail("cannot read " + in);
  const DecodedPitch pitch = DecodePitch(bytes);
  if (!pitch.endByte) {
    std::cerr << "pitch_png: warning: " << in << " has no end byte; converted the " << pitch.pixelsInFile
              << " pixels it holds\n";
  }
  if (pitch.pixelsInFile > kPitchPixels) {
    std::cerr << "pitch_png: warning: " << in << " holds " << pitch.pixelsInFile << " pixels, more than the "
              << kPitchPixels << " of a pitch; the rest is left out\n";
  } else if (pitch.pixelsInFile < kPitchPixels) {
    std::cerr << "pitch_png: warning: " << in << " holds only " << pitch.pixelsInFile << " of the " << kPitchPixels
              << " pixels of a pitch; the rest is black\n";
  }
  if (pitch.bytesAfterEnd > 0) {
    std::cerr << "pitch_png: warning: " << in << " has " << pitch.bytesAfterEnd
              << " bytes after its end byte; they are left out\n";
  }
  std::string error;
  const std::vector<uint32_t> palette(kEgaRgb.begin(), kEgaRgb.end());
  if (!WritePalettePng(out, kPitchWidth, kPitchHeight, pitch.colours, palette, error)) return Fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (argc == 4 && command == "to-ter") return ToTer(argv[2], argv[3]);
  if (argc == 4 && command == "to-png") return ToPng(argv[2], argv[3]);
  std::cerr << "usage: pitch_png to-ter in.png out.TER\n"
               "       pitch_png to-png in.TER out.png\n";
  return 2;
}
