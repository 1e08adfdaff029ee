// The executable's resource script, compiled with the MinGW resource compiler and read back:
// file icon, version information and application manifest.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files.h"
#include "ico_reader.h"
#include "le_bytes.h"
#include "program.h"
#include "res_reader.h"

namespace vemra::test {
namespace {

const std::filesystem::path kWindows = std::filesystem::path(VEMRA_SOURCE_DIR) / "packaging/windows";

// windres preprocesses first; the script includes no headers, so the host C preprocessor does.
std::vector<std::string> windres(const std::filesystem::path& out, const char* format) {
  return {VEMRA_WINDRES,
          "--preprocessor=" VEMRA_C_PREPROCESSOR,
          "--preprocessor-arg=-E",
          "--preprocessor-arg=-xc",
          "--preprocessor-arg=-DRC_INVOKED",
          "-I", kWindows.string(),
          "-i", (kWindows / "vemra-sundrel.rc").string(),
          "-O", format,
          "-o", out.string()};
}

class CompiledResources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!tool_present(VEMRA_WINDRES)) return;
    dir_ = new TempDir;
    const auto res = dir_->path() / "vemra-sundrel.res";
    const auto run = run_program(windres(res, "res"));
    compile_output_ = run.output;
    if (run.exit_code == 0) entries_ = read_res(read_bytes(res));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    if (!tool_present(VEMRA_WINDRES)) GTEST_SKIP() << "x86_64-w64-mingw32-windres is not installed";
    ASSERT_FALSE(entries_.empty()) << "windres failed:\n" << compile_output_;
  }

  static std::vector<const ResourceEntry*> of_type(std::uint16_t type) {
    std::vector<const ResourceEntry*> found;
    for (const auto& e : entries_) {
      if (e.type.number == type) found.push_back(&e);
    }
    return found;
  }

  static const ResourceEntry* find(std::uint16_t type, std::uint16_t name) {
    for (const auto* e : of_type(type)) {
      if (e->name.number == name) return e;
    }
    return nullptr;
  }

  static inline TempDir* dir_ = nullptr;
  static inline std::string compile_output_;
  static inline std::vector<ResourceEntry> entries_;
};

TEST_F(CompiledResources, IconGroupHoldsTheSevenImagesOfIconIco) {
  const auto ico = read_ico(read_bytes(std::filesystem::path(VEMRA_SOURCE_DIR) / "desktop-icons/icon.ico"));
  ASSERT_EQ(of_type(kRtGroupIcon).size(), 1u);
  const ResourceEntry* group = find(kRtGroupIcon, 1);
  ASSERT_NE(group, nullptr);
  const auto& g = group->data;
  ASSERT_EQ(le16(g, 2), 1);  // icons, not cursors
  ASSERT_EQ(le16(g, 4), ico.size());
  for (std::size_t i = 0; i < ico.size(); ++i) {
    SCOPED_TRACE("image " + std::to_string(i));
    const std::size_t at = 6 + 14 * i;
    EXPECT_EQ(g.at(at) == 0 ? 256 : g.at(at), ico[i].width);
    EXPECT_EQ(le16(g, at + 6), 32);  // bits per pixel
    const ResourceEntry* image = find(kRtIcon, le16(g, at + 12));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(le32(g, at + 8), image->data.size());
    EXPECT_TRUE(image->data == ico[i].data);
  }
}

TEST_F(CompiledResources, FixedVersionInfoNamesVersionOneForWindowsNtApplications) {
  const ResourceEntry* version = find(kRtVersion, 1);
  ASSERT_NE(version, nullptr);
  const VersionNode root = read_version_info(version->data);
  EXPECT_EQ(root.key, "VS_VERSION_INFO");
  const auto& f = root.value;
  ASSERT_EQ(f.size(), 52u);
  EXPECT_EQ(le32(f, 0), 0xFEEF04BDu);  // VS_FIXEDFILEINFO signature
  const struct {
    const char* field;
    std::size_t at;
    std::uint32_t value;
  } cases[] = {
      {"file version, major.minor", 8, 0x00010000},
      {"file version, patch.build", 12, 0},
      {"product version, major.minor", 16, 0x00010000},
      {"product version, patch.build", 20, 0},
      {"file OS: VOS_NT_WINDOWS32", 32, 0x00040004},
      {"file type: VFT_APP", 36, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(le32(f, c.at), c.value) << c.field;
}

TEST_F(CompiledResources, StringTableIsLanguageNeutralUnicodeWithTheProductStrings) {
  const VersionNode root = read_version_info(find(kRtVersion, 1)->data);
  const VersionNode* strings = root.child("StringFileInfo");
  ASSERT_NE(strings, nullptr);
  ASSERT_EQ(strings->children.size(), 1u);
  const VersionNode& table = strings->children[0];
  EXPECT_EQ(table.key, "000004b0");

  std::map<std::string, std::string> values;
  for (const auto& s : table.children) {
    EXPECT_EQ(s.type, 1) << s.key;
    values[s.key] = s.text();
  }
  EXPECT_EQ(values["FileDescription"], "Vemra-sundrel");
  EXPECT_EQ(values["FileVersion"], "1.0.0");
  EXPECT_EQ(values["ProductName"], "Vemra-sundrel");
  EXPECT_EQ(values["ProductVersion"], "1.0.0");
  for (const char* maker : {"CompanyName", "LegalCopyright"}) {
    EXPECT_NE(values[maker].find("Vemra"), std::string::npos) << maker << ": " << values[maker];
  }
  EXPECT_EQ(values.size(), 6u);

  const VersionNode* vars = root.child("VarFileInfo");
  ASSERT_NE(vars, nullptr);
  const VersionNode* translation = vars->child("Translation");
  ASSERT_NE(translation, nullptr);
  EXPECT_EQ(translation->value, (std::vector<std::uint8_t>{0x00, 0x00, 0xb0, 0x04}));  // 0x0000, 1200
}

TEST_F(CompiledResources, ManifestIsResourceOneWithTheFileUnchanged) {
  ASSERT_EQ(of_type(kRtManifest).size(), 1u);
  const ResourceEntry* manifest = find(kRtManifest, 1);
  ASSERT_NE(manifest, nullptr);
  EXPECT_TRUE(manifest->data == read_bytes(kWindows / "vemra-sundrel.manifest"));
}

TEST_F(CompiledResources, NothingElseIsCompiledIn) {
  for (const auto& e : entries_) {
    const auto type = e.type.number.value_or(0);
    EXPECT_TRUE(type == kRtIcon || type == kRtGroupIcon || type == kRtVersion || type == kRtManifest)
        << "unexpected resource type " << type << " " << e.type.text;
  }
}

TEST_F(CompiledResources, CompilesToACoffObjectWithAResourceSection) {
  if (!tool_present(VEMRA_MINGW_OBJDUMP)) GTEST_SKIP() << "x86_64-w64-mingw32-objdump is not installed";
  const auto object = dir_->path() / "vemra-sundrel-res.o";
  const auto compiled = run_program(windres(object, "coff"));
  ASSERT_EQ(compiled.exit_code, 0) << compiled.output;
  const auto headers = run_program({VEMRA_MINGW_OBJDUMP, "-h", object.string()});
  ASSERT_EQ(headers.exit_code, 0) << headers.output;
  EXPECT_NE(headers.output.find("pe-x86-64"), std::string::npos) << headers.output;
  EXPECT_NE(headers.output.find(".rsrc"), std::string::npos) << headers.output;
}

// The manifest asks for the version 6 common controls and nothing more: no elevation, DPI or
// long-path setting.
TEST(ApplicationManifest, DependsOnCommonControlsSixOnly) {
  const auto bytes = read_bytes(kWindows / "vemra-sundrel.manifest");
  const std::string text(bytes.begin(), bytes.end());
  auto count = [&](const std::string& needle) {
    int n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<dependentAssembly>"), 1);
  EXPECT_EQ(count("<assemblyIdentity"), 1);
  for (const char* attribute :
       {R"(type="win32")", R"(name="Microsoft.Windows.Common-Controls")", R"(version="6.0.0.0")",
        R"(processorArchitecture="*")", R"(publicKeyToken="6595b64144ccf1df")", R"(language="*")"}) {
    EXPECT_EQ(count(attribute), 1) << attribute;
  }
  for (const char* absent : {"trustInfo", "requestedExecutionLevel", "dpiAware", "longPathAware",
                             "application>", "compatibility"}) {
    EXPECT_EQ(count(absent), 0) << absent;
  }
}

}  // namespace
}  // namespace vemra::test
