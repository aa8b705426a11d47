#include "tests/layout/include_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace include_scan_test {

TEST(IncludeScan, ReadsTheTargetOfAnIncludeLineOnly) {
  struct Case {
    const char* line;
    char open, close;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"#include \"platform/files.h\"", '"', '"', "platform/files.h"},
      {"  #  include   \"a/b.h\"  // why", '"', '"', "a/b.h"},
      {"\t#include\"x.h\"", '"', '"', "x.h"},
      {"#include <zlib.h>", '<', '>', "zlib.h"},
      {"# include<libavcodec/avcodec.h>", '<', '>', "libavcodec/avcodec.h"},
      // Not an include of the asked kind, or not an include at all.
      {"#include <zlib.h>", '"', '"', std::nullopt},
      {"#include \"x.h\"", '<', '>', std::nullopt},
      {"// #include \"x.h\"", '"', '"', std::nullopt},
      {"#define include \"x.h\"", '"', '"', std::nullopt},
      {"#include \"\"", '"', '"', std::nullopt},
      {"#include \"open.h", '"', '"', std::nullopt},
      {"x = 1; #include \"x.h\"", '"', '"', std::nullopt},
      {"", '"', '"', std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(layout::IncludeTarget(c.line, c.open, c.close), c.want) << c.line;
}

}  // namespace include_scan_test
