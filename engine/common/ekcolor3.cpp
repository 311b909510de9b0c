/*
 * Parses hex colour text into the float components, writing them only after every digit has proved
 * valid.
 */
#include "ekcolor3.h"

#include <cstring>

namespace EKC {

const EKColor3 EKColor3::White(1.0f, 1.0f, 1.0f, 1.0f);
const EKColor3 EKColor3::Black(0.0f, 0.0f, 0.0f, 1.0f);

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

} // namespace

bool EKColor3::FromARGBString(const char* text) {
  // This test also stops an empty string before text + 1 is measured.
  if (text == nullptr || text[0] != '#') {
    return false;
  }
  const size_t digits = std::strlen(text + 1);
  if (digits != 8 && digits != 6) {
    return false;
  }
  uint32_t value = 0;
  for (size_t i = 1; i <= digits; ++i) {
    const int d = HexDigit(text[i]);
    if (d < 0) {
      return false;
    }
    value = (value << 4) | uint32_t(d);
  }
  // Six digits leave the top byte 0, so opaque is set explicitly. "#80FF0000" gives alpha 128 and
  // red 255.
  const int alpha = digits == 8 ? int((value >> 24) & 0xFF) : 255;
  SetValue4i(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF), alpha);
  return true;
}

} // namespace EKC
