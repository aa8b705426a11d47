// Installs the built program with "cmake --install" into a temporary prefix
// and runs the installed copy: it must work without anything beside it and
// keep its settings file where it may write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "gallery_test_support.h"
#include "platform/files.h"
#include "tests/support/outside_tools.h"

namespace install_test {

#ifndef QRCL_BINARY_DIR
#error "QRCL_BINARY_DIR must name the build folder"
#endif

namespace {

// Runs the installed program without arguments (it prints its usage and
// exits with 2), with no QRCL_INI and the given config folder; as someone
// who may not write the program's folder when `asOther` is set.
int RunInstalled(const std::string& exe, const std::string& config, bool asOther) {
  // The superuser may write every folder, so the run without write access
  // is made as "nobody".
  const std::string as = asOther && geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  std::string code;
  RunShell(as + "env -u QRCL_INI HOME=/nonexistent XDG_CONFIG_HOME='" + config + "' '" + exe + "' >/dev/null; echo $?",
           &code);
  return code.empty() ? -1 : std::stoi(code);
}

TEST(InstalledProgram, KeepsItsSettingsWhereItMayWrite) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const std::string prefix = dir / "prefix";
  ASSERT_TRUE(RunShell("cmake --install '" QRCL_BINARY_DIR "' --prefix '" + prefix + "'"));
  const std::string bin = prefix + "/bin";
  ASSERT_TRUE(FileExists(bin + "/qrcl"));

  // A program folder the user may write holds the settings file.
  const std::string config = dir / "config";
  ASSERT_EQ(mkdir(config.c_str(), 0777), 0);
  ASSERT_EQ(chmod(config.c_str(), 0777), 0);
  EXPECT_EQ(RunInstalled(bin + "/qrcl", config, false), 2);
  EXPECT_TRUE(FileExists(bin + "/qrcl.ini"));
  EXPECT_FALSE(FileExists(config + "/qrcl/qrcl.ini"));

  // A program folder the user may not write (/usr/local/bin for most users):
  // the settings go to $XDG_CONFIG_HOME/qrcl.
  ASSERT_EQ(unlink((bin + "/qrcl.ini").c_str()), 0);
  ASSERT_EQ(chmod(bin.c_str(), 0555), 0);
  EXPECT_EQ(RunInstalled(bin + "/qrcl", config, true), 2);
  EXPECT_FALSE(FileExists(bin + "/qrcl.ini"));
  EXPECT_TRUE(FileExists(config + "/qrcl/qrcl.ini"));
  chmod(bin.c_str(), 0755);  // so that the folder can be removed
}

}  // namespace

}  // namespace install_test
