// Parameter paths: names with the separators in them come back whole.
#include <gtest/gtest.h>

#include "model/parameters.h"

namespace {

TEST(ParameterPath, EscapedNamesSplitBackIntoThemselves) {
  const std::vector<std::string> names = {"Left Radiator", "Inlet/Outlet", "C:\\cores\\a", "Top@speed", "/", "\\", ""};
  for (const std::string& name : names) {
    const std::string path = "Water Circuit/" + ox::EscapePathPart(name) + "/MatrixWidth";
    EXPECT_EQ(ox::SplitPath(path), (std::vector<std::string>{"Water Circuit", name, "MatrixWidth"})) << path;
  }
  EXPECT_EQ(ox::EscapePathPart("Inlet/Outlet"), "Inlet\\/Outlet");
  EXPECT_EQ(ox::EscapePathPart("a\\b@c"), "a\\\\b\\@c");
  // A "\" at the very end stands for itself.
  EXPECT_EQ(ox::SplitPath("a/b\\"), (std::vector<std::string>{"a", "b\\"}));
}

}  // namespace
