// Reading and writing the PNG pictures of the pitch tools, with libpng.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace pitchart {

// Turns PNG files into packed 32-bit pixels, and packed pixels or palette indices into PNG files.
// Reading goes through libpng's row interface, whose errors arrive by a jump back to setjmp; both
// writers use its simplified png_image interface, which reports failure by its return value. The
// functions share no state, and on failure they return false with a message in error. The reader
// keeps alpha in the low byte while the writers take 0xRRGGBB, so a pixel that was read must be
// shifted right by 8 before it is written.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBBAA, row after row from the top
};

// Any PNG (palette, grey, RGB, with or without alpha, 8 or 16 bits) as
// 8-bit RGBA; 16-bit levels keep their high byte, so AAAAh reads as AAh.
inline bool ReadPng(const std::string& path, RgbaPicture& out, std::string& error) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  png_byte signature[8];
  if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    error = path + " is not a PNG file";
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A null png leaves info null too, so this one test covers both failed allocations.
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory reading " + path;
    return false;
  }
  // Both buffers exist before setjmp, so that a jump back from libpng
  // passes no constructor.
  std::vector<png_byte> data;
  std::vector<png_bytep> rows;
  // The first pass returns 0 and goes on; an error in a later libpng call comes back here with a
  // nonzero value. The file, made earlier, still closes on return.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = path + " is damaged";
    return false;
  }
  png_init_io(png, file.get());
  // The signature check has already consumed 8 bytes, so libpng must not look for them again.
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int colourType = png_get_color_type(png, info);
  // These conversions must be set before png_read_update_info. Together they give four bytes a
  // pixel whatever the source: the filler adds FF as alpha only where the picture has none.
  png_set_expand(png);
  png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Checked before the buffers are sized, which caps data at 4096 x 4096 x 4 bytes, or 64 MiB. The
  // caller still gets the dimensions, but pixels stays as it was.
  if (width > 4096 || height > 4096) {
    png_destroy_read_struct(&png, &info, nullptr);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    error = path + " is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, too large to read";
    return false;
  }
  data.resize(static_cast<std::size_t>(width) * height * 4);
  rows.resize(height);
  // The rows point into data, so data must not be resized from here on. At width 720, row 2 starts
  // at byte 5760.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = data.data() + static_cast<std::size_t>(y) * width * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.pixels.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < out.pixels.size(); ++i) {
    const png_byte* p = &data[i * 4];
    // Bytes 00 AA 00 FF become 0x00AA00FF. The casts come first because shifting a promoted int
    // left by 24 could reach its sign bit.
    out.pixels[i] =
        static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
  }
  return true;
}

// An RGB picture from 0xRRGGBB pixels.
inline bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb,
                        std::string& error) {
  std::vector<png_byte> data(static_cast<std::size_t>(width) * height * 3);
  // Missing pixels stay black and surplus ones are dropped.
  for (std::size_t i = 0; i < rgb.size() && i * 3 + 2 < data.size(); ++i) {
    data[i * 3] = static_cast<png_byte>(rgb[i] >> 16);
    data[i * 3 + 1] = static_cast<png_byte>(rgb[i] >> 8);
    data[i * 3 + 2] = static_cast<png_byte>(rgb[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, data.data(), 0, nullptr)) {
    error = "cannot write " + path + ": " + image.message;
    return false;
  }
  return true;
}

// A palette picture: one index a pixel into colours of 0xRRGGBB.
inline bool WritePalettePng(const std::string& path, int width, int height, const std::vector<uint8_t>& indices,
                            const std::vector<uint32_t>& colours, std::string& error) {
  std::vector<png_byte> map(colours.size() * 3);
  for (std::size_t k = 0; k < colours.size(); ++k) {
    map[k * 3] = static_cast<png_byte>(colours[k] >> 16);
    map[k * 3 + 1] = static_cast<png_byte>(colours[k] >> 8);
    map[k * 3 + 2] = static_cast<png_byte>(colours[k]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(colours.size());
  // The row stride 0 means tightly packed rows, so indices must hold at least width x height
  // bytes, each below colours.size().
  if (!png_image_write_to_file(&image, path.c_str(), 0, indices.data(), 0, map.data())) {
    error = "cannot write " + path + ": " + image.message;
    return false;
  }
  return true;
}

}  // namespace pitchart
