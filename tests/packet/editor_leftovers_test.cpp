// What editors leave beside a message text: its names, which of them exist (a dangling lock
// link too), and their removal without following links or touching directories.
#include "packet/editor_leftovers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "packet/packet_fixture.h"

namespace {

using EditorLeftoversTest = PacketDirTest;

TEST_F(EditorLeftoversTest, NamesOfEachEditorsLeftovers) {
  const std::vector<std::string> want = {"DEMO.001~",  ".DEMO.001.swp", ".DEMO.001.swo",
                                         ".DEMO.001.swn", ".#DEMO.001",  "#DEMO.001#",
                                         "DEMO.001.bak"};
  EXPECT_EQ(EditorLeftoverNames("DEMO.001"), want);
  EXPECT_TRUE(EditorLeftoverNames("").empty());
}

TEST_F(EditorLeftoversTest, ExistingOnesAreFoundAndRemovedWithTheText) {
  ::mkdir("MSGS", 0755);
  WriteFile("MSGS/P.001", "text\r\n");
  WriteFile("MSGS/P.001~", "backup");
  WriteFile("MSGS/.P.001.swp", "swap");
  // emacs's lock is a link to nothing; what it would point at is left alone.
  WriteFile("target", "keep");
  ASSERT_EQ(::symlink("user@host.4711", "MSGS/.#P.001"), 0);
  ASSERT_EQ(::symlink("../target", "MSGS/#P.001#"), 0);
  // A directory of that name is not an editor's file.
  ::mkdir("MSGS/P.001.bak", 0755);
  // Nor are the leftovers of another text.
  WriteFile("MSGS/P.002~", "other");

  EXPECT_EQ(ExistingEditorLeftovers("MSGS/P.001"),
            (std::vector<std::string>{"MSGS/P.001~", "MSGS/.P.001.swp", "MSGS/.#P.001",
                                      "MSGS/#P.001#"}));
  EXPECT_EQ(RemoveMessageText("MSGS/P.001"), 0);
  EXPECT_FALSE(Exists("MSGS/P.001"));
  EXPECT_TRUE(ExistingEditorLeftovers("MSGS/P.001").empty());
  EXPECT_EQ(ReadFile("target"), "keep");
  EXPECT_TRUE(Exists("MSGS/P.001.bak"));
  EXPECT_EQ(ReadFile("MSGS/P.002~"), "other");
  // Without a text its leftovers still go.
  WriteFile("MSGS/.P.001.swo", "swap");
  EXPECT_NE(RemoveMessageText("MSGS/P.001"), 0);
  EXPECT_FALSE(Exists("MSGS/.P.001.swo"));
}

}  // namespace
