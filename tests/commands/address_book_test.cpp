// The address book on the headless screen: saving the sender of the message on screen, the
// "Already found" question, and picking an entry from the list.
#include "commands/address_book.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/writing_fixture.h"
#include "config/colors.h"
#include "platform/headless.h"

namespace {

const uint8_t kFrames = 0x10 + kWindowFrames, kTexts = 0x10 + kWindowTexts,
              kHigh = 0x10 + kWindowHightexts, kBar = 0x10 + kSelectionBars;
const char kBook[] = "addrbook.net";

TestMsg From(const std::string& from, const std::string& last_line) {
  TestMsg m;
  m.from = from;
  m.lines = {"text", last_line};
  return m;
}

class AddressBookTest : public WritingTest {
 protected:
  void SetUp() override {
    WritingTest::SetUp();
    OpenPacket({
        From("JOHN SMITH", " * Origin: Smith's place (2:222/150)"),
        From("John Smith", " * Origin: Elsewhere (1:1/1)"),
        From("john smith", " * Origin: Far away (2:222/101.7@fidonet.example.org)"),
        From("Nobody Knows", "--- no origin line"),
    });
    HeadlessOnWait(RecordSnapshot);  // the notices wait without reading a key
  }
  void TearDown() override {
    HeadlessOnWait(nullptr);
    WritingTest::TearDown();
  }
  // Alt-N on message n with the keys.
  static void SaveFrom(int n, std::initializer_list<int> keys = {}) {
    Show(n);
    Run(SaveNameAndAddress, keys);
  }
  // The text of the last notice box shown (its row 21, between the side frames).
  static std::string Notice() {
    for (auto s = Snapshots().rbegin(); s != Snapshots().rend(); ++s) {
      const std::string row = s->Row(21);
      const size_t left = row.find('\xb3'), right = row.rfind('\xb3');
      if (left == std::string::npos || right <= left) continue;
      std::string text = row.substr(left + 1, right - left - 1);
      text.erase(0, text.find_first_not_of(' '));
      text.erase(text.find_last_not_of(' ') + 1);
      return text;
    }
    return std::string();
  }
  struct Picked {
    bool chosen;
    std::string name, address;
  };
  static Picked Pick(std::initializer_list<int> keys) {
    static Picked out;
    Run(
        [](ReaderSession&) {
          out = Picked();
          out.chosen = PickAddress(TestSession(), &out.name, &out.address);
        },
        keys);
    return out;
  }
};

TEST_F(AddressBookTest, SenderIsSavedWithTheAddressInItsColumnAndReadsBack) {
  SaveFrom(1);
  EXPECT_EQ(ReadFile(kBook), "2:222/150" + std::string(11, ' ') + "John Smith\r\n");
  EXPECT_EQ(Notice(), "John Smith 2:222/150 added.");

  const Picked p = Pick({kKeyEnter});
  EXPECT_TRUE(p.chosen);
  EXPECT_EQ(p.name, "John Smith");
  EXPECT_EQ(p.address, "2:222/150");

  ASSERT_EQ(Snapshots().size(), 1u);
  const WaitSnapshot& s = Snapshots()[0];
  EXPECT_EQ(s.Text(3, 11, 28), "\xda\xc4 Address book \xc4\xc4");
  EXPECT_EQ(s.Text(23, 11, 11), "\xc0");
  EXPECT_EQ(s.Text(3, 70, 70), "\xbf");
  EXPECT_EQ(s.Text(4, 12, 69), " 2:222/150           John Smith" + std::string(27, ' '));
  EXPECT_EQ(s.Attr(12, 4), kBar);
  EXPECT_EQ(s.Attr(12, 5), kHigh);
  EXPECT_EQ(s.Attr(11, 3), kFrames);
  // The counter ends in column 68 of the bottom frame.
  EXPECT_EQ(s.Text(23, 61, 69), "\xc4\xc4\xc4 1/1 \xc4");
}

TEST_F(AddressBookTest, SameNameAgain) {
  SaveFrom(1);
  const std::string first = ReadFile(kBook);

  // The same address: nothing is added.
  SaveFrom(1);
  EXPECT_EQ(Notice(), "Already exists.");
  EXPECT_EQ(ReadFile(kBook), first);

  // Another address: asked first.
  const std::string second = "1:1/1" + std::string(15, ' ') + "John Smith\r\n";
  struct Case {
    std::vector<int> keys;
    bool added;
  } cases[] = {{{'x', 'n'}, false}, {{kKeyEsc}, false}, {{'Y'}, true}};
  for (const Case& c : cases) {
    Show(2);
    RunKeys(SaveNameAndAddress, c.keys);
    EXPECT_EQ(ReadFile(kBook), c.added ? first + second : first);
  }
  const WaitSnapshot* s = ShotWith("Already found");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Text(11, 11, 29), "\xda\xc4 Already found \xc4\xc4");
  EXPECT_EQ(Trimmed(*s, 13, 12, 69), " John Smith at address 2:222/150 already exists.");
  EXPECT_EQ(Trimmed(*s, 14, 12, 69), " Add it anyway with address 1:1/1 (Y/n)?");
  EXPECT_EQ(s->Attr(13, 13), kHigh);  // the book's name
  EXPECT_EQ(s->Attr(24, 13), kTexts);
  EXPECT_EQ(s->Attr(35, 13), kHigh);  // the book's address
  EXPECT_EQ(s->Attr(41, 14), kHigh);  // the new address
  EXPECT_EQ(s->Attr(47, 14), kTexts);
  EXPECT_EQ(Notice(), "John Smith 1:1/1 added.");

  // The last entry of the name is the one compared now.
  SaveFrom(2);
  EXPECT_EQ(Notice(), "Already exists.");
  EXPECT_EQ(ReadFile(kBook), first + second);
}

TEST_F(AddressBookTest, ASenderWithControlBytesIsStoredWithoutThem) {
  // Backspaces that would show another name, and an escape that would colour a terminal.
  OpenPacket({From("Joe Real\b\b\b\b\b\b\b\bEve Fake\x1b[31m\a",
                   " * Origin: Place (2:222/150)")});
  SaveFrom(1);
  EXPECT_EQ(ReadFile(kBook), "2:222/150" + std::string(11, ' ') + "Joe Realeve Fake[31m\r\n");
  EXPECT_EQ(Notice(), "Joe Realeve Fake[31m 2:222/150 added.");
  // The same sender again is the entry just stored.
  SaveFrom(1);
  EXPECT_EQ(Notice(), "Already exists.");
}

TEST_F(AddressBookTest, NameColumnOnlyHasToStartWithTheSender) {
  const std::string book = "9:9/9" + std::string(15, ' ') + "John Smithson\r\n";
  WriteFile(kBook, book);
  SaveFrom(1, {kKeyEnter});
  const WaitSnapshot* s = ShotWith("Already found");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Trimmed(*s, 13, 12, 69), " John Smithson at address 9:9/9 already exists.");
  EXPECT_EQ(ReadFile(kBook), book + "2:222/150" + std::string(11, ' ') + "John Smith\r\n");
}

// The address column is 20 characters: the domain, which routing does not need, is left
// out, and an address that is still longer is not stored at all, as a cut one would send the
// mail to another node or point.
TEST_F(AddressBookTest, AddressesFitTheirColumnOrAreNotStored) {
  struct Case {
    const char* name;
    const char* origin;
    const char* stored;  // nullptr: not stored
    const char* notice;
  } cases[] = {
      {"point with a domain", "2:5020/1234.5678@fidonet", "2:5020/1234.5678",
       "John Smith 2:5020/1234.5678 added."},
      {"short with a domain", "2:222/101.7@fidonet.example.org", "2:222/101.7",
       "John Smith 2:222/101.7 added."},
      {"4D of 20", "65535:6553/6553.6553", "65535:6553/6553.6553",
       "John Smith 65535:6553/6553.6553 added."},
      {"4D of 20 with a domain", "65535:6553/6553.6553@fidonet", "65535:6553/6553.6553",
       "John Smith 65535:6553/6553.6553 added."},
      {"4D of 21", "65535:65535/6553.6553", nullptr,
       "Address 65535:65535/6553.6553 is longer than 20 characters: not added."},
      {"4D of 23 with a domain", "65535:65535/65535.65535@fidonet", nullptr,
       "Address 65535:65535/65535.65535 is longer than 20 characters: not added."},
      {"very long", "1:2/3.4444444444444444444444444444444", nullptr,
       "Address 1:2/3.4444444444444444... is longer than 20 characters: not added."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(kBook);
    OpenPacket({From("JOHN SMITH", std::string(" * Origin: Place (") + c.origin + ")")});
    SaveFrom(1);
    EXPECT_EQ(Notice(), c.notice);
    if (!c.stored) {
      EXPECT_FALSE(Exists(kBook));
      continue;
    }
    const std::string address = c.stored;
    EXPECT_EQ(ReadFile(kBook), address + std::string(20 - address.size(), ' ') + "John Smith\r\n");
    const Picked p = Pick({kKeyEnter});
    EXPECT_EQ(p.name, "John Smith");
    EXPECT_EQ(p.address, address);
    SaveFrom(1);
    EXPECT_EQ(Notice(), "Already exists.");
  }
}

// More entries than a pick list usually holds: every one can be reached.
TEST_F(AddressBookTest, EveryEntryOfALargeBookCanBePicked) {
  std::string book;
  for (int i = 1; i <= 4500; ++i) {
    const std::string address = "2:222/" + std::to_string(i);
    book += address + std::string(20 - address.size(), ' ') + "Name " + std::to_string(i) + "\r\n";
  }
  WriteFile(kBook, book);
  const Picked p = Pick({kKeyEnd, kKeyEnter});
  EXPECT_TRUE(p.chosen);
  EXPECT_EQ(p.address, "2:222/4500");
  EXPECT_EQ(p.name, "Name 4500");
  EXPECT_EQ(Snapshots().back().Text(23, 55, 69), "\xc4\xc4\xc4 4500/4500 \xc4");
}

TEST_F(AddressBookTest, MessageWithoutAnAddressIsNotSaved) {
  SaveFrom(4);
  EXPECT_EQ(Notice(), "No address.");
  EXPECT_FALSE(Exists(kBook));
}

TEST_F(AddressBookTest, BookWithoutItsLastLineEndGetsTheEntryOnALineOfItsOwn) {
  WriteFile(kBook, "1:2/3               Hand Written");
  SaveFrom(2);
  EXPECT_EQ(ReadFile(kBook), "1:2/3               Hand Written\r\n"
                             "1:1/1               John Smith\r\n");
}

TEST_F(AddressBookTest, LinesAsTheListReadsThem) {
  const std::string long_line =
      "3:33/3" + std::string(14, ' ') + std::string(59, 'n') + "1:2/3" + std::string(15, ' ') + "X";
  ASSERT_EQ(long_line.size(), 100u);
  WriteFile(kBook, long_line + "\r\n"
                   "4:4/4\n"
                   "\r\n" +
                   std::string(79, 'w') + "\r\n"
                   "5:5/5                 Blanks First   \r\n");
  struct Case {
    std::vector<int> keys;
    bool chosen;
    std::string name, address;
  } cases[] = {
      {{kKeyEnter}, true, std::string(59, 'n'), "3:33/3"},
      // The rest of the 100 characters is a row of its own.
      {{kKeyDown, kKeyEnter}, true, "X", "1:2/3"},
      // Shorter than the address column: no name.
      {{kKeyDown, kKeyDown, kKeyEnter}, true, "", "4:4/4"},
      {{kKeyDown, kKeyDown, kKeyDown, kKeyEnter}, true, "", ""},
      // A line of exactly 79 characters is one row.
      {{kKeyEnd, kKeyUp, kKeyEnter}, true, std::string(59, 'w'), std::string(20, 'w')},
      {{kKeyEnd, kKeyEnter}, true, "  Blanks First", "5:5/5"},
      {{kKeyDown, kKeyEsc}, false, "", ""},
      {{'q'}, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    Snapshots().clear();
    KeyScript().assign(c.keys.begin(), c.keys.end());
    SetIdleHook(TypeScriptedKey);
    std::string name = "old", address = "old";
    EXPECT_EQ(PickAddress(TestSession(), &name, &address), c.chosen);
    SetIdleHook(nullptr);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(address, c.address);
  }
  // Rows show what fits the list; the frame stays.
  ASSERT_FALSE(Snapshots().empty());
  const WaitSnapshot& s = Snapshots()[0];
  EXPECT_EQ(s.Text(4, 12, 70), " " + long_line.substr(0, 57) + "\xb3");
  EXPECT_EQ(s.Text(5, 12, 33), " 1:2/3               X");
  EXPECT_EQ(s.Text(23, 61, 69), "\xc4\xc4\xc4 1/6 \xc4");
}

TEST_F(AddressBookTest, EmptyOrMissingBook) {
  // No book: false at once, nothing shown.
  Picked p = Pick({});
  EXPECT_FALSE(p.chosen);
  EXPECT_TRUE(Snapshots().empty());

  WriteFile(kBook, "");
  for (int key : std::vector<int>{kKeyEnter, kKeyEsc, 'Q'}) {
    p = Pick({key});
    EXPECT_FALSE(p.chosen);
    ASSERT_EQ(Snapshots().size(), 1u);
    // Said in the list; no counter of 0/0.
    EXPECT_EQ(Snapshots()[0].Text(4, 12, 69), " The address book is empty." + std::string(31, ' '));
    EXPECT_EQ(Snapshots()[0].Text(23, 12, 69), std::string(58, '\xc4'));
  }
}

}  // namespace
