// The committed icons: reproducible from their generator, well-formed, consistent across
// sizes and formats, and the compiled-in window icon equal to the 16-pixel file icon.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop-icons/default_window_icon.h"
#include "files.h"
#include "ico_reader.h"
#include "icon_set.h"
#include "program.h"

namespace vemra::test {
namespace {

const std::filesystem::path kIcons = std::filesystem::path(VEMRA_SOURCE_DIR) / "desktop-icons";

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom
  std::string error;
};

// Decodes with GdkPixbuf: a reader that shares no code with the generator.
Decoded decode_with_pixbuf(const std::vector<std::uint8_t>& bytes) {
  Decoded out;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  if (!gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error) ||
      !gdk_pixbuf_loader_close(loader, &error)) {
    out.error = error ? error->message : "unknown GdkPixbuf error";
    g_clear_error(&error);
    g_object_unref(loader);
    return out;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  out.width = gdk_pixbuf_get_width(pixbuf);
  out.height = gdk_pixbuf_get_height(pixbuf);
  if (gdk_pixbuf_get_n_channels(pixbuf) != 4 || !gdk_pixbuf_get_has_alpha(pixbuf)) {
    out.error = "no alpha channel";
  } else {
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    for (int row = 0; row < out.height; ++row) {
      out.rgba.insert(out.rgba.end(), pixels + row * stride, pixels + row * stride + out.width * 4);
    }
  }
  g_object_unref(loader);
  return out;
}

// Where two RGBA images first differ, or "" when they are equal.
std::string first_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                             int width) {
  if (a.size() != b.size()) {
    return "sizes differ: " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      const std::size_t px = i / 4;
      return "pixel (" + std::to_string(px % width) + ", " + std::to_string(px / width) +
             ") channel " + std::to_string(i % 4) + ": " + std::to_string(a[i]) + " vs " +
             std::to_string(b[i]);
    }
  }
  return "";
}

class IconFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { entries_ = read_ico(read_bytes(kIcons / "icon.ico")); }

  static const IcoEntry* entry(int side) {
    for (const auto& e : entries_) {
      if (e.width == side) return &e;
    }
    return nullptr;
  }

  static inline std::vector<IcoEntry> entries_;
};

TEST(IconSet, RegeneratingReproducesTheCommittedFilesByteForByte) {
  TempDir out;
  const auto run = run_program({VEMRA_PYTHON, VEMRA_SOURCE_DIR "/tools/make-icons.py", out.path().string()});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  for (const char* name : {"32x32.png", "128x128.png", "128x128@2x.png", "icon.png", "icon.ico"}) {
    const auto committed = read_bytes(kIcons / name);
    ASSERT_FALSE(committed.empty()) << name;
    EXPECT_TRUE(read_bytes(out.path() / name) == committed)
        << name << " differs from the generator's output; run tools/make-icons.py and commit";
  }
}

TEST(IconSet, PngFilesHaveTheSizesTheirNamesSay) {
  for (const auto& c : kPngIcons) {
    const auto decoded = decode_with_pixbuf(read_bytes(kIcons / c.file));
    ASSERT_EQ(decoded.error, "") << c.file;
    EXPECT_EQ(decoded.width, c.side) << c.file;
    EXPECT_EQ(decoded.height, c.side) << c.file;
  }
}

TEST_F(IconFile, HoldsSevenSquare32BitImagesInOrder) {
  ASSERT_EQ(entries_.size(), 7u);
  const int sides[] = {16, 24, 32, 48, 64, 128, 256};
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const auto& e = entries_[i];
    EXPECT_EQ(e.width, sides[i]);
    EXPECT_EQ(e.height, sides[i]);
    EXPECT_EQ(e.planes, 1) << e.width;
    EXPECT_EQ(e.bit_count, 32) << e.width;
  }
}

TEST_F(IconFile, LargestImageIsPngAndTheOthersAreBitmapsWithAndMask) {
  for (const auto& e : entries_) {
    SCOPED_TRACE("side " + std::to_string(e.width));
    if (e.width == 256) {
      EXPECT_TRUE(e.is_png());
      continue;
    }
    ASSERT_FALSE(e.is_png());
    const auto bitmap = read_icon_bitmap(e.data);
    EXPECT_EQ(bitmap.header_height, 2 * e.width);
    EXPECT_EQ(bitmap.bit_count, 32);
    EXPECT_EQ(bitmap.compression, 0u);
    const std::size_t stride = static_cast<std::size_t>(e.width) * 4;
    const std::size_t mask_stride = (static_cast<std::size_t>(e.width) + 31) / 32 * 4;
    EXPECT_EQ(e.data.size(), 40 + stride * e.width + mask_stride * e.width);

    // The mask shows the screen exactly where the image is clear, so the image looks the
    // same on a display that ignores alpha.
    for (std::size_t px = 0; px < bitmap.masked.size(); ++px) {
      const std::uint8_t* p = &bitmap.rgba[px * 4];
      ASSERT_EQ(bitmap.masked[px], p[3] == 0) << "pixel " << px;
      if (bitmap.masked[px]) {
        ASSERT_EQ(p[0] | p[1] | p[2], 0) << "pixel " << px;
      }
    }
  }
}

TEST_F(IconFile, ImagesMatchThePngFilesOfTheSameSize) {
  const struct {
    int side;
    const char* png;
  } cases[] = {{32, "32x32.png"}, {128, "128x128.png"}, {256, "128x128@2x.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.png);
    const IcoEntry* e = entry(c.side);
    ASSERT_NE(e, nullptr);
    const auto expected = decode_with_pixbuf(read_bytes(kIcons / c.png));
    ASSERT_EQ(expected.error, "");
    std::vector<std::uint8_t> actual;
    if (e->is_png()) {
      const auto decoded = decode_with_pixbuf(e->data);
      ASSERT_EQ(decoded.error, "");
      actual = decoded.rgba;
    } else {
      actual = read_icon_bitmap(e->data).rgba;
    }
    EXPECT_EQ(first_difference(actual, expected.rgba, c.side), "");
  }
}

TEST_F(IconFile, OpensInGdkPixbuf) {
  const auto decoded = decode_with_pixbuf(read_bytes(kIcons / "icon.ico"));
  EXPECT_EQ(decoded.error, "");
  EXPECT_GT(decoded.width, 0);
}

TEST_F(IconFile, SmallestImageIsAGreenGlyphOnTransparency) {
  const IcoEntry* e = entry(16);
  ASSERT_NE(e, nullptr);
  const auto bitmap = read_icon_bitmap(e->data);
  int opaque = 0;
  for (std::size_t px = 0; px < 16 * 16; ++px) {
    const std::uint8_t* p = &bitmap.rgba[px * 4];
    if (p[3] == 0) continue;
    EXPECT_GT(p[1], p[0]) << "pixel " << px;
    EXPECT_GT(p[1], p[2]) << "pixel " << px;
    opaque += p[3] == 255;
  }
  EXPECT_GT(opaque, 16);
  for (std::size_t corner : {0, 15, 240, 255}) EXPECT_EQ(bitmap.rgba[corner * 4 + 3], 0) << corner;
}

TEST_F(IconFile, CompiledInWindowIconIsThe16PixelImage) {
  const IcoEntry* e = entry(16);
  ASSERT_NE(e, nullptr);
  const auto expected = read_icon_bitmap(e->data).rgba;

  const icons::Rgba16 icon = icons::default_window_icon();
  EXPECT_EQ(icon.width, 16);
  EXPECT_EQ(icon.height, 16);
  ASSERT_EQ(icon.size, 1024u);
  const std::vector<std::uint8_t> actual(icon.rgba, icon.rgba + icon.size);
  EXPECT_EQ(first_difference(actual, expected, 16), "");
}

// The build must stop on an icon it cannot cut the window icon from, not compile in garbage.
TEST(WindowIconExtraction, RefusesAnIconWithoutA16PixelBitmap) {
  const auto good = read_bytes(kIcons / "icon.ico");
  ASSERT_GT(good.size(), 6u + 7 * 16);
  auto entry_at = [](std::size_t i) { return 6 + 16 * i; };

  auto no_16 = good;
  no_16[entry_at(0)] = no_16[entry_at(0) + 1] = 20;
  auto png_16 = good;  // the 256 image's directory entry relabelled as the 16 one
  png_16[entry_at(0)] = png_16[entry_at(0) + 1] = 0;
  png_16[entry_at(6)] = png_16[entry_at(6) + 1] = 16;
  const std::vector<std::uint8_t> cut_short(good.begin(), good.begin() + 200);
  const std::vector<std::uint8_t> not_an_icon = {'G', 'I', 'F', '8', '9', 'a', 0, 0};

  const struct {
    const char* name;
    const std::vector<std::uint8_t>& bytes;
    const char* reason;
  } cases[] = {
      {"no-16", no_16, "no 16 x 16 image"},
      {"png-16", png_16, "is PNG"},
      {"cut-short", cut_short, "past the end"},
      {"not-an-icon", not_an_icon, "not an icon file"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ico = dir.path() / (std::string(c.name) + ".ico");
    const auto cpp = dir.path() / (std::string(c.name) + ".cpp");
    ASSERT_TRUE(write_bytes(ico, c.bytes));
    const auto run = run_program({VEMRA_PYTHON, VEMRA_SOURCE_DIR "/tools/ico-to-rgba.py", ico.string(), cpp.string()});
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(cpp));
  }
}

}  // namespace
}  // namespace vemra::test
