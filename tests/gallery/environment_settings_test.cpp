// QRCL_MEMORY and QRCL_THREADS: a value that cannot be read stops the run
// before anything is made, with one "Fehler" line that names the setting,
// the value and the forms that are read; every form read before still is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gallery_test_support.h"
#include "process_support.h"

namespace environment_settings_test {

namespace {

class EnvironmentSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePlainTemplates(dir / "tpl");
    std::filesystem::create_directories(dir / "pics");
    WriteRampJpeg(dir / "pics/a.jpg", 320, 240);
    WriteWholeFile(dir / "g.gdf", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory><head>"
                                  "<html-template-index>tpl/index.htm</html-template-index>"
                                  "<html-template-page>tpl/page.htm</html-template-page>"
                                  "<dest-dir>out</dest-dir></head><data>"
                                  "<image><filename>pics/a.jpg</filename></image></data></quillory>\r\n");
  }
  RunOutcome Run(const std::string& name, const std::string& value) {
    std::filesystem::remove_all(dir / "out");
    RunOptions options;
    options.Environment = {{name, value}};
    return RunQrclProcess(dir, {"g.gdf"}, "qrcl.ini", "C.UTF-8", options);
  }
  TempDir dir;
};

TEST_F(EnvironmentSettings, AValueThatCannotBeReadStopsTheRunBeforeWork) {
  const std::string memory = "\" lässt sich nicht lesen; erlaubt ist eine ganze Zahl von Bytes größer als 0, auch mit "
                             "K, M oder G dahinter (etwa 512M oder 4G)\n";
  const std::string threads = "\" lässt sich nicht lesen; erlaubt ist eine ganze Zahl ab 1 (mehr als 256 zählen als "
                              "256)\n";
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"QRCL_MEMORY", "1GB"}, {"QRCL_MEMORY", "1.5G"}, {"QRCL_MEMORY", "abc"},
      {"QRCL_MEMORY", "0"},   {"QRCL_MEMORY", "-1G"},  {"QRCL_MEMORY", "99999999999999999999"},
      {"QRCL_MEMORY", " 1G"}, {"QRCL_THREADS", "abc"}, {"QRCL_THREADS", "0"},
      {"QRCL_THREADS", "-1"}, {"QRCL_THREADS", "2.5"}, {"QRCL_THREADS", "99999999999999999999"},
  };
  for (const Case& c : cases) {
    const std::string before = ReadWholeFile(dir / "g.gdf");
    const RunOutcome r = Run(c.name, c.value);
    EXPECT_EQ(r.exitCode, 2) << c.name << "=" << c.value;
    EXPECT_EQ(r.out, kBanner + "Fehler: " + c.name + "=\"" + c.value + "" +
                         (std::string(c.name) == "QRCL_MEMORY" ? memory : threads));
    EXPECT_FALSE(PathExists(dir / "out")) << c.value;
    EXPECT_EQ(ReadWholeFile(dir / "g.gdf"), before);
  }
}

TEST_F(EnvironmentSettings, EveryFormReadBeforeIsStillRead) {
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"QRCL_MEMORY", "536870912"}, {"QRCL_MEMORY", "512M"}, {"QRCL_MEMORY", "4g"}, {"QRCL_MEMORY", "65536k"},
      {"QRCL_MEMORY", ""},          {"QRCL_THREADS", "1"},   {"QRCL_THREADS", "+2"}, {"QRCL_THREADS", " 3"},
      {"QRCL_THREADS", "1000"},     {"QRCL_THREADS", ""},
  };
  for (const Case& c : cases) {
    const RunOutcome r = Run(c.name, c.value);
    EXPECT_EQ(r.exitCode, 0) << c.name << "=" << c.value << "\n" << r.out;
    EXPECT_TRUE(PathExists(dir / "out/thumbnail-0001.jpg")) << c.value;
  }
}

}  // namespace

}  // namespace environment_settings_test
