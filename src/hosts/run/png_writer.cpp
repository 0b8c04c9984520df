/*
 * Turns a picture into PNG bytes in memory, then puts them on the disk as a new file. WritePng
 * checks the sizes, unpacks the pixels into RGB rows and hands these to Encode, whose libpng
 * callbacks fill a string. Only a complete encoding reaches WriteNewFile, so a libpng error comes
 * before any file is made.
 */
#include "hosts/run/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <string_view>
#include <vector>

#include "hosts/run/os_files.h"
#include "hosts/run/quoted.h"

namespace run {
namespace {

struct PngFailure {
  std::string message;
};

// libpng requires that an error handler not return, so the message is stored before the jump back
// to Encode's setjmp.
void OnPngError(png_structp png, png_const_charp message) {
  static_cast<PngFailure*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Written whole under a name of its own beside `path`, then given `path`
// only where nothing is: a link or a file already there is never written
// through or over, and a failed write leaves nothing behind.
bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& error) {
  // The process id keeps two running processes from sharing a temporary name, and staying in the
  // same folder lets the finished file take its name by a rename.
  const std::string temporary = path + "." + std::to_string(os::ProcessId()) + ".part";
  std::string reason;
  const int fd = os::CreateNew(temporary, reason);
  if (fd < 0) {
    error = Printable(path) + ": cannot write: " + reason;
    return false;
  }
  const os::FileId made = os::IdOfDescriptor(fd);
  const bool wrote = os::WriteAll(fd, bytes, -1);
  // Taken before Close can change errno; Close's own errno counts only when the writing succeeded.
  int failure = errno;
  const bool closed = os::Close(fd);
  if (wrote && !closed) failure = errno;
  bool ok = wrote && closed;
  if (!ok) error = Printable(path) + ": write error: " + std::strerror(failure);
  if (ok && !os::NameNew(temporary, path, reason)) {
    ok = false;
    error = Printable(path) + ": cannot write: " + reason;
  }
  // After a failed rename too, the temporary file goes, but only if the name still leads to the
  // file made here.
  if (!ok) os::RemoveIfStill(temporary, made);
  return ok;
}

// libpng reports errors by longjmp; this function holds no objects with
// destructors between setjmp and the calls that may jump.
bool Encode(std::string& bytes, const scanout::Picture& picture, const std::vector<png_bytep>& rows,
            PngFailure& failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (!png) {
    failure.message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // An error in any libpng call below comes back here with setjmp returning nonzero. The string,
  // the rows and the failure belong to the caller, so they outlive the jump and are destroyed
  // normally.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, AppendPng, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Snapshots are many and alike: fast compression is plenty.
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  // libpng gets no lengths here: it trusts that there are height row pointers, each to width * 3
  // bytes.
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const scanout::Picture& picture, std::string& error) {
  // The loops and row pointers below rely on this match; a short pixel list would leave rows
  // pointing past the end of rgb.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
    error = Printable(path) + ": no picture to write";
    return false;
  }
  const std::size_t w = static_cast<std::size_t>(picture.width);
  std::vector<png_byte> rgb(picture.pixels.size() * 3);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7; the casts drop the rest.
    // 0x00123456 gives 0x12, 0x34, 0x56.
    const uint32_t p = picture.pixels[i];
    rgb[3 * i] = static_cast<png_byte>(p >> 16);
    rgb[3 * i + 1] = static_cast<png_byte>(p >> 8);
    rgb[3 * i + 2] = static_cast<png_byte>(p);
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
  // With a width of 320, row 2 starts at byte 2 * 320 * 3 = 1920.
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = rgb.data() + y * w * 3;

  PngFailure failure;
  std::string bytes;
  if (!Encode(bytes, picture, rows, failure)) {
    error = Printable(path) + ": " + failure.message;
    return false;
  }
  const bool ok = WriteNewFile(path, bytes, error);
  return ok;
}

}  // namespace run
