// The icon of every window created without one of its own: the 16 x 16 image of icon.ico,
// extracted when the shell is built.
#pragma once

#include <cstddef>

namespace vemra::icons {

// 8-bit red, green, blue, alpha; rows top to bottom; not premultiplied.
struct Rgba16 {
  int width;
  int height;
  const unsigned char* rgba;
  std::size_t size;
};

Rgba16 default_window_icon();

}  // namespace vemra::icons
