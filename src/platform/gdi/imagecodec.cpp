// JPEG (libjpeg) and PNG (libpng) images.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "platform/gdi/imagefile.h"

namespace gdi {

namespace {

// The library's error manager is the first member, so the cinfo->err pointer that libjpeg hands
// back can be cast to the whole struct to reach the jump buffer beside it.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

// Replaces libjpeg's default exit: control jumps back to the setjmp in ReadJpeg or WriteJpeg,
// which destroys the codec object and reports failure instead of letting the library end the
// process.
void JpegFail(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  longjmp(err->jump, 1);
}

// Drops every message; used when writing, where no warning changes the outcome.
void JpegQuiet(j_common_ptr, int) {}

// Warnings are quiet, but data that ends before the picture does (at the end
// of the file or at a marker) is an error,
// not a picture padded with grey.
void JpegReadMessage(j_common_ptr cinfo, int level) {
  // libjpeg passes a negative level for warnings; only these two warning codes jump to failure,
  // and every other warning and trace message is ignored.
  if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER)) JpegFail(cinfo);
}

}  // namespace

bool ReadJpeg(const uint8_t* data, size_t size, Surface* out) {
  if (!data || size < 4 || !out) return false;
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  err.mgr.emit_message = JpegReadMessage;
  // Objects with destructors are made before the jump point so that a jump
  // back never skips them.
  Surface img;
  std::vector<uint8_t> line;
  // setjmp returns zero on the first pass; it returns again, nonzero, only after JpegFail jumps
  // from inside any later libjpeg call, and that path cleans up and fails.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  // With TRUE the header read insists on an image; anything else that comes back is rejected
  // before decoding starts.
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Caps the picture at 2^26 pixels, with the product taken in 64 bits so it cannot wrap: 8192 x
  // 8192 is exactly 2^26 and passes, while 8193 x 8192 is rejected.
  if (uint64_t(cinfo.image_width) * cinfo.image_height > (uint64_t(1) << 26)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Asks for three bytes per pixel in R, G, B order whatever the file's colour space, which is the
  // layout the packing loop below reads.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  // The pixels grow with the rows decoded: a short file that declares a huge
  // picture fails at its end before the picture's memory is taken.
  img.width = int(cinfo.output_width);
  img.height = int(cinfo.output_height);
  // One scanline buffer of width * 3 bytes is reused for every row.
  line.resize(size_t(cinfo.output_width) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[1] = {line.data()};
    // A call that yields no row is treated as failure rather than retried.
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) {
      jpeg_destroy_decompress(&cinfo);
      return false;
    }
    // Each decoded row is appended as width packed pixels, so bytes 0x12, 0x34, 0x56 become
    // 0x00123456.
    size_t at = img.pixels.size();
    img.pixels.resize(at + size_t(img.width));
    uint32_t* dst = img.pixels.data() + at;
    for (int x = 0; x < img.width; ++x)
      dst[x] = (uint32_t(line[size_t(3 * x)]) << 16) | (uint32_t(line[size_t(3 * x + 1)]) << 8) | line[size_t(3 * x + 2)];
  }
  // The finish call can still raise an error, which takes the jump path; destroy must come after
  // it.
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  *out = std::move(img);
  return true;
}

std::vector<uint8_t> WriteJpeg(const Surface& s, int quality) {
  std::vector<uint8_t> out;
  if (s.width <= 0 || s.height <= 0) return out;
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  err.mgr.emit_message = JpegQuiet;
  // jpeg_mem_dest fills mem with a malloc'd buffer that grows as data is written, so both the
  // success path and the jump path release it with std::free; on an early jump it may still be
  // null.
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  std::vector<uint8_t> line(size_t(s.width) * 3);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &mem, &memSize);
  cinfo.image_width = JDIMENSION(s.width);
  cinfo.image_height = JDIMENSION(s.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // Quality is clamped to 1..100, so 0 becomes 1 and 150 becomes 100; TRUE limits the quantisation
  // tables to baseline values.
  jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // Each 0x00RRGGBB surface row is unpacked into R, G, B bytes in the shared line buffer.
    const uint32_t* src = s.Row(int(cinfo.next_scanline));
    for (int x = 0; x < s.width; ++x) {
      line[size_t(3 * x)] = uint8_t(src[x] >> 16);
      line[size_t(3 * x + 1)] = uint8_t(src[x] >> 8);
      line[size_t(3 * x + 2)] = uint8_t(src[x]);
    }
    JSAMPROW rows[1] = {line.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The encoded bytes are copied into the returned vector before the library's buffer is freed.
  out.assign(mem, mem + memSize);
  std::free(mem);
  return out;
}

bool ReadPng(const uint8_t* data, size_t size, Surface* out) {
  if (!data || !out) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // The simplified libpng API reads the header from memory here; on failure nothing has been
  // allocated that needs freeing.
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  if (uint64_t(image.width) * image.height > (uint64_t(1) << 26)) {
    png_image_free(&image);
    return false;
  }
  // BGRA puts the bytes B, G, R, A in memory, which a little-endian uint32_t reads as 0xAARRGGBB.
  image.format = PNG_FORMAT_BGRA;
  Surface img(int(image.width), int(image.height));
  // A stride of 0 asks for tightly packed rows of width * 4 bytes, top row first.
  if (!png_image_finish_read(&image, nullptr, img.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  // Alpha is dropped, not composited: a fully transparent pixel keeps whatever colour the file
  // stored for it.
  for (uint32_t& p : img.pixels) p &= 0xFFFFFF;
  *out = std::move(img);
  return true;
}

std::vector<uint8_t> WritePng(const Surface& s) {
  std::vector<uint8_t> out;
  if (s.width <= 0 || s.height <= 0) return out;
  // The surface is first repacked into plain R, G, B bytes, rows top to bottom, for
  // PNG_FORMAT_RGB.
  std::vector<uint8_t> rgb(size_t(s.width) * size_t(s.height) * 3);
  for (int y = 0; y < s.height; ++y) {
    const uint32_t* src = s.Row(y);
    uint8_t* d = rgb.data() + size_t(y) * size_t(s.width) * 3;
    for (int x = 0; x < s.width; ++x) {
      d[3 * x] = uint8_t(src[x] >> 16);
      d[3 * x + 1] = uint8_t(src[x] >> 8);
      d[3 * x + 2] = uint8_t(src[x]);
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(s.width);
  image.height = png_uint_32(s.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // Two passes: the call with a null buffer only reports the size needed, and the second call
  // writes the data, after which the vector is trimmed to the size actually written.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return out;
  out.resize(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

bool SavePngFile(const Surface& s, const std::string& path) {
  std::vector<uint8_t> png = WritePng(s);
  if (png.empty()) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // The file is closed even after a short write, and a failure to close also makes the save fail.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace gdi
