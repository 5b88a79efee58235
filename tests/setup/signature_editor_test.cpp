// The signature editor on the headless screen, with the <packet>.sig file it keeps.
#include "setup/signature_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "commands/area_fixture.h"
#include "config/colors.h"
#include "disk_full.h"
#include "packet/store.h"
#include "platform/current_backend.h"
#include "platform/forwarding_backend.h"
#include "session_fixture.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/window.h"
#include "viewer/app_state.h"

namespace {

// Passes everything to the headless terminal and keeps every different text that the
// notice rows (20-22) showed, so that a notice that closed again can still be seen.
class NoticeSpy : public ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;
  // The cells are passed on first, so that row 21, read back from the headless screen, already
  // includes them.
  void ShowCells(const uint8_t* buffer, int cols, int first, int count) override {
    inner_->ShowCells(buffer, cols, first, count);
    std::string row = HeadlessText(21);
    // Only the last kept text is compared: repeated drawing of the same row adds nothing, but a
    // notice that returns after a different text is kept again.
    if (notices.empty() || notices.back() != row) notices.push_back(row);
  }

  // Looks for the text anywhere in a kept row, so callers need not know the frame or padding
  // around a notice. It covers all that was kept since the list was last cleared.
  bool Saw(const std::string& text) const {
    for (const std::string& n : notices)
      if (n.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> notices;
};

class SignatureEditorTest : public ScreenDialogTest {
 protected:
  void SetUp() override {
    EnterScratchDir("/tmp/nobrak_sig_XXXXXX");
    HeadlessInit(80, 25);
    // The spy wraps whatever backend is current, so the headless one has to be set up before it,
    // and the screen is entered only once the spy is in place.
    spy_ = std::make_unique<NoticeSpy>(&CurrentBackend());
    SetBackend(spy_.get());
    EnterScreen();
    // The packet name decides the file name: "T" gives T.sig in the scratch directory.
    TestSession().app.packetName = "T";
    TestSession().store.state.systemName = "Nowhere BBS";
    SetIdleHook(TakeSnapshot);
  }
  void TearDown() override {
    StopScreen();
    HeadlessInit(80, 25);  // the spy goes out of use before it is freed
    LeaveScratchDir();
  }
  static void WriteFile(const std::string& name, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the test goes on.
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // A missing file gives an empty string, the same as an empty file; Exists tells the two apart.
  static std::string ReadFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  static bool Exists(const std::string& name) {
    // stat follows links, so a link counts as existing only if its target does.
    struct stat st;
    return ::stat(name.c_str(), &st) == 0;
  }
  static void SetSignature(const char* text) { TestSession().store.signature = text; }
  // Replaces the proposed value by typing (the first typed key discards it).
  static void Type(const std::string& text, int last_key) {
    // Without the cast a character above 0x7F could become a negative key code where char is
    // signed.
    for (char c : text) HeadlessPushKey(static_cast<unsigned char>(c));
    HeadlessPushKey(last_key);
  }

  // The fixture owns the spy while the screen code holds only a raw pointer to it, so it must live
  // until another backend is set.
  std::unique_ptr<NoticeSpy> spy_;
};

TEST_F(SignatureEditorTest, WindowShowsTheSystemNameAndTheOldSignature) {
  SetSignature("Old words");
  HeadlessPushKeys({kKeyEsc});
  EditSignature(TestSession());
  // One key was queued, so the screen was captured once, before Esc closed the window.
  ASSERT_EQ(g_snaps.size(), 1u);
  const Snapshot& s = g_snaps[0];
  EXPECT_EQ(s.text[11].substr(2, 76),
            "\xda\xc4 Edit signature for Nowhere BBS " + std::string(41, '\xc4') + "\xbf");
  EXPECT_EQ(s.text[12].substr(3, 74), std::string(74, ' '));
  EXPECT_EQ(s.text[13].substr(3, 22), " Signature: Old words ");
  EXPECT_EQ(s.attr[13][4], TestSession().Color(kWindowTexts));
  EXPECT_EQ(s.attr[13][15], TestSession().Color(kWindowHightexts));
  EXPECT_EQ(s.text[15][2], '\xc0');
  EXPECT_EQ(s.text[15][77], '\xd9');
  EXPECT_EQ(WindowDepth(), 0);
}

TEST_F(SignatureEditorTest, SavedWithoutTrailingBlanksAndWithOneLineEnd) {
  Type("Bob from the north   ", kKeyEnter);
  EditSignature(TestSession());
  EXPECT_EQ(TestSession().store.signature, "Bob from the north");
  EXPECT_EQ(ReadFile("T.sig"), "Bob from the north\r\n");
  EXPECT_TRUE(spy_->Saw(" Signature saved. "));
  EXPECT_FALSE(spy_->Saw("Signature deleted."));
  EXPECT_EQ(WindowDepth(), 0);
}

TEST_F(SignatureEditorTest, FieldTakesAtMostSixtyCharacters) {
  // The old value is there to be discarded: if typing added to it, an "x" would take one of the
  // sixty places.
  SetSignature("x");
  Type(std::string(70, 'a'), kKeyEnter);
  EditSignature(TestSession());
  EXPECT_EQ(TestSession().store.signature, std::string(60, 'a'));
  EXPECT_EQ(ReadFile("T.sig"), std::string(60, 'a') + "\r\n");
}

TEST_F(SignatureEditorTest, EmptyOrBlankSignatureDeletesTheFile) {
  // A signature of blanks only counts as empty, and the deletion is announced even when there was
  // no file to delete.
  struct Case {
    const char* name;
    bool file_before;
    std::vector<int> keys;
  } cases[] = {
      {"blanks typed", true, {' ', ' ', ' ', kKeyEnter}},
      {"field emptied", true, {kKeyCtrlBackspace, kKeyEnter}},
      {"no file to delete", false, {' ', kKeyEnter}},
  };
  for (const Case& c : cases) {
    SetSignature("Old words");
    if (c.file_before) WriteFile("T.sig", "Old words\r\n");
    // Notices from the previous case would otherwise satisfy the checks of this one.
    spy_->notices.clear();
    for (int k : c.keys) HeadlessPushKey(k);
    EditSignature(TestSession());
    EXPECT_EQ(TestSession().store.signature, "") << c.name;
    EXPECT_FALSE(Exists("T.sig")) << c.name;
    EXPECT_TRUE(spy_->Saw(" Signature deleted. ")) << c.name;
    EXPECT_FALSE(spy_->Saw("Signature saved.")) << c.name;
  }
}

TEST_F(SignatureEditorTest, EscKeepsTheOldSignatureAndFileAndSaysNothing) {
  SetSignature("Old words");
  WriteFile("T.sig", "Old words\r\n");
  Type("New", kKeyEsc);
  EditSignature(TestSession());
  EXPECT_EQ(TestSession().store.signature, "Old words");
  EXPECT_EQ(ReadFile("T.sig"), "Old words\r\n");
  // The window's own "Signature" prompt is on row 13 and the spy reads row 21, so a match here
  // could only be a notice.
  EXPECT_FALSE(spy_->Saw("Signature"));
  EXPECT_EQ(WindowDepth(), 0);
}

TEST_F(SignatureEditorTest, FileThatCannotBeCreatedStopsTheProgram) {
  ASSERT_EQ(::mkdir("T.sig", 0755), 0);  // a directory in the file's place
  // Typed ahead of the exit check, so that the keys are already queued when the child runs the
  // editor.
  Type("Words", kKeyEnter);
  EXPECT_EXIT(EditSignature(TestSession()), ::testing::ExitedWithCode(1),
              "FATAL: T.sig create error");
}

}  // namespace

namespace {

TEST_F(SignatureEditorTest, WriteThatFailsKeepsTheOldSignatureAndIsNoSuccess) {
  WriteFile("T.sig", "Old words\r\n");
  // With its line end the new text is 62 bytes, above the limit of 40, while the fatal message has
  // 25 characters and still gets out. If the editor returned instead, the child would exit with 0
  // and print whether success had been announced.
  Type(std::string(60, 'w'), kKeyEnter);
  // A file-size limit below the new text (and above the fatal message) stands in for a full
  // disk.
  EXPECT_EXIT(
      {
        LimitFileSize(40);
        EditSignature(TestSession());
        std::fprintf(stderr, "%s", spy_->Saw("Signature saved.") ? "saved" : "returned");
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "FATAL: T.sig create error");
  // The failed write must leave the old file whole, neither emptied nor partly overwritten.
  EXPECT_EQ(ReadFile("T.sig"), "Old words\r\n");
}

TEST_F(SignatureEditorTest, LinkInTheFilesPlaceIsReplacedNotWrittenThrough) {
  WriteFile("elsewhere", "someone's file\n");
  ASSERT_EQ(::symlink("elsewhere", "T.sig"), 0);
  Type("Words", kKeyEnter);
  EditSignature(TestSession());
  EXPECT_EQ(ReadFile("elsewhere"), "someone's file\n");
  EXPECT_EQ(ReadFile("T.sig"), "Words\r\n");
  // symlink_status looks at the entry itself. Asking by path alone would follow a link and also
  // accept one that points to a regular file.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("T.sig")));
  EXPECT_TRUE(spy_->Saw(" Signature saved. "));
}

}  // namespace
