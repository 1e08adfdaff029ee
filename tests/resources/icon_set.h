// The PNG files of desktop-icons/ and the side each is drawn at.
#pragma once

namespace vemra::test {

struct PngIcon {
  const char* file;
  int side;
};

inline constexpr PngIcon kPngIcons[] = {
    {"32x32.png", 32}, {"128x128.png", 128}, {"128x128@2x.png", 256}, {"icon.png", 512}};

}  // namespace vemra::test
