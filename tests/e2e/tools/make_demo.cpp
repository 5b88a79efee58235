// Writes the bundled demo: the packet DEMO.td (code page 437, LF line ends) and a ready
// configuration Nobrak2.cfg for its user (packets from download/, one old generation kept),
// into the directory given (default: current).
//   make_demo [dir]
// The texts below are written in UTF-8 for reading; the few national letters they use are
// turned into their code page 437 bytes on output.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/config.h"

namespace {

constexpr char kDemoUser[] = "Mikko Laine";
constexpr char kDemoDownloadDir[] = "download/";

// The item list of the packet. Items follow the packet grammar: a command line, header lines,
// "Lines:" with the count of the text lines that follow. Lists are aligned with blanks (a tab
// shows as wide as the column it falls in), and no line of a key list begins with ">", which
// would read as a quote.
struct Item {
  // Has to end with "\n", because main appends "Lines: " straight after it; without the line end
  // the count would run on from the last header. The count itself is never written here, since
  // main derives it from text.
  const char* head;  // header lines up to (not including) Lines
  // May be empty, as for the Info item, which then gets "Lines: 0". A last line without its "\n"
  // would be left out of the count, and the next item's "Command:" would be glued to it.
  const char* text;  // the text lines, each ended by "\n"
};

const Item kItems[] = {
    {"Command: Info\n"
     "System: Northern Lights BBS\n"
     "Area: NOBRAK.SUPPORT\n"
     "Status: Must\n"
     "Access: Member Read Write\n"
     "Area: LOCAL.CHAT\n"
     "Access: Member Read Write\n"
     "Area: OS2.PROGRAMMING\n"
     "Status: Resume\n"
     "Access: Member Read Write\n"
     "Area: NETMAIL\n"
     "Status: Netmail Private\n"
     "Access: Member Read Write\n"
     "Area: OS2.DRIVERS\n"
     "Access: Read\n"
     "Area: FILE.ANNOUNCE\n"
     "Status: Fileinfo NoReply\n"
     "Access: Member Read\n",
     ""},

    {"Command: Message\n"
     "Area: NOBRAK.SUPPORT\n"
     "Number: 1\n"
     "Next: 2\n"
     "From: Pekka Niemi\n"
     "To: All\n"
     "Subject: Welcome to the offline reader\n"
     "Date: 19950628091500\n",
     "Hello everybody,\n"
     "\n"
     "this packet shows what the reader can do. Page through it with the keys\n"
     "below; every message here was written for the demonstration.\n"
     "\n"
     "Moving around\n"
     "-------------\n"
     "    Enter            next page, or the next message at the end\n"
     "    Space            next page\n"
     "    Left             previous message\n"
     "    Right            next message\n"
     "    Up/Down          one line\n"
     "    Home/End         start or end of the text\n"
     "    Ctrl-Left/Right  previous or next area\n"
     "\n"
     "Following a discussion\n"
     "----------------------\n"
     "    < and >          the message this one answers, and a reply to it\n"
     "    =                the next reply to the same message\n"
     "    N                the next message from or to you\n"
     "    T                the discussion around the message as a tree\n"
     "\n"
     "Bookmarks\n"
     "---------\n"
     "    Alt-1..9         set or clear a bookmark\n"
     "    1..9             jump to a bookmark\n"
     "    0                clear a bookmark from a list\n"
     "\n"
     "Bookmarks are kept with the packet, so they are still there when you\n"
     "open the packet again after Q.\n"
     "\n"
     "The screen\n"
     "----------\n"
     "Alt-R switches between the 25-row and the 50-row layout, Alt-T turns\n"
     "the 7-bit Scandinavian translation on and off (try it on the message\n"
     "from Timo in OS2.PROGRAMMING), and F1 shows the list of all keys.\n"
     "\n"
     "Quoted lines are shown in their own colour:\n"
     "\n"
     " AK> Is there a way to read the packet without being on line?\n"
     " AK> The phone bill is getting long.\n"
     "\n"
     "Yes, Anna: that is what this reader is for.\n"
     "\n"
     "Greetings from the sysop,\n"
     "Pekka\n"
     "\n"
     "--- Tavro Mail 2.1\n"
     " * Origin: Northern Lights BBS, Oulu (2:222/101)\n"},

    {"Command: Message\n"
     "Area: NOBRAK.SUPPORT\n"
     "Number: 2\n"
     "Reply: 1\n"
     "From: Anna Korhonen\n"
     "To: Pekka Niemi\n"
     "Subject: Re: Welcome to the offline reader\n"
     "Date: 19950628120200\n",
     "Hi Pekka!\n"
     "\n"
     " PN> this packet shows what the reader can do.\n"
     "\n"
     "Thanks, it works nicely here. One question: where does the reader keep\n"
     "my bookmarks?\n"
     "\n"
     "Anna\n"
     "\n"
     "---\n"
     " * Origin: Anna's point (2:222/101.7)\n"},

    {"Command: Message\n"
     "Area: LOCAL.CHAT\n"
     "Number: 101\n"
     "Next: 102\n"
     "From: Anna Korhonen\n"
     "To: All\n"
     "Subject: Kesätapaaminen / summer meeting\n"
     "Date: 19950629180000\n",
     "Hei kaikki!\n"
     "\n"
     "Kesätapaaminen pidetään taas Pyhäjärven rannalla, lauantaina 15.7.\n"
     "Ottakaa mukaan grillattavaa ja hyvää mieltä.\n"
     "\n"
     "The summer meeting is at lake Pyhäjärvi again, Saturday the 15th of July.\n"
     "Our Swedish friends from Åbo are coming too: \"Hälsningar från Åbo!\"\n"
     "\n"
     "ÄÖÅ äöå - if these look right, your screen is fine.\n"
     "\n"
     "Anna\n"
     "\n"
     "---\n"
     " * Origin: Anna's point (2:222/101.7)\n"},

    {"Command: Message\n"
     "Area: LOCAL.CHAT\n"
     "Number: 102\n"
     "Reply: 101\n"
     "Next: 103\n"
     "NReply: 104\n"
     "From: Mikko Laine\n"
     "To: Anna Korhonen\n"
     "Subject: Re: Kesätapaaminen / summer meeting\n"
     "Date: 19950629201500\n"
     "Status: Read\n",
     "Hi Anna,\n"
     "\n"
     "» The summer meeting is at lake Pyhäjärvi again, Saturday the 15th of July.\n"
     "\n"
     "I will be there. Shall I bring the big tent?\n"
     "\n"
     "Mikko\n"
     "\n"
     "--- Nobrak/2 1.45\n"},

    {"Command: Message\n"
     "Area: LOCAL.CHAT\n"
     "Number: 103\n"
     "Reply: 102\n"
     "From: Anna Korhonen\n"
     "To: Mikko Laine\n"
     "Subject: Re: Kesätapaaminen / summer meeting\n"
     "Date: 19950630081000\n",
     "Hi Mikko,\n"
     "\n"
     " ML> I will be there. Shall I bring the big tent?\n"
     "\n"
     "Yes please! Last year it rained all afternoon.\n"
     "\n"
     "Anna\n"
     "\n"
     "---\n"
     " * Origin: Anna's point (2:222/101.7)\n"},

    {"Command: Message\n"
     "Area: LOCAL.CHAT\n"
     "Number: 104\n"
     "Reply: 101\n"
     "From: Jussi Mäkelä\n"
     "To: Anna Korhonen\n"
     "Subject: Re: Kesätapaaminen / summer meeting\n"
     "Date: 19950630093000\n",
     " AK> Kesätapaaminen pidetään taas Pyhäjärven rannalla, lauantaina 15.7.\n"
     "\n"
     "Tulen myös, jos vain sää sallii. Tuon saunavihdat.\n"
     "\n"
     "Jussi\n"
     "\n"
     "---\n"
     " * Origin: Mäkelän mökki (2:222/140)\n"},

    {"Command: Message\n"
     "Area: OS2.PROGRAMMING\n"
     "Number: 55\n"
     "From: Olli Hämäläinen\n"
     "To: All\n"
     "Subject: Tab stops in text mode\n"
     "Date: 19950701104500\n",
     "A quick table of the video modes I tested, with tabs between the columns:\n"
     "\n"
     "Mode\tColumns\tRows\tWorks\n"
     "CO80\t80\t25\tyes\n"
     "CO80,50\t80\t50\tyes\n"
     "CO132\t132\t43\tno\n"
     "\n"
     "Tabs stop at every eighth column.\n"
     "\n"
     "JK> Does the 50-row mode work in a window too?\n"
     "JK> Mine only does it full screen.\n"
     "\n"
     "It does here, in a window of 80 by 50.\n"
     "\n"
     "Olli\n"
     "\n"
     "--- Tavro Mail 2.1\n"
     " * Origin: Code Cellar BBS (2:222/150)\n"},

    {"Command: Message\n"
     "Area: OS2.PROGRAMMING\n"
     "Number: 56\n"
     "Reply: 55\n"
     "From: Timo J|rvinen\n"
     "To: Olli H{m{l{inen\n"
     "Subject: Re: Tab stops in text mode\n"
     "Date: 19950701130000\n",
     "Hei Olli,\n"
     "\n"
     "minun p{{tteeni ei osaa {{kk|si{, joten kirjoitan n{in.\n"
     "Paina Alt-T, niin n{et ne oikein: [ \\ ] { | }\n"
     "\n"
     "My terminal has no Scandinavian letters, so I write them in 7-bit form.\n"
     "Press Alt-T and they show as they should.\n"
     "\n"
     "Timo\n"
     "\n"
     "---\n"
     " * Origin: Timon kellari (2:222/155)\n"},

    {"Command: Message\n"
     "Area: NETMAIL\n"
     "Number: 3\n"
     "From: Pekka Niemi\n"
     "To: Mikko Laine\n"
     "Subject: Your upload\n"
     "Date: 19950701220000\n"
     "Status: Private\n",
     "Hello Mikko,\n"
     "\n"
     "thank you for the upload. The file is now in the OS/2 utilities area and\n"
     "your download ratio has been raised.\n"
     "\n"
     "Pekka, sysop of Northern Lights\n"},

    {"Command: Bulletin\n"
     "Number: 3\n",
     "                 Northern Lights BBS - opening hours\n"
     "\n"
     "  Mon-Fri      18:00 - 08:00\n"
     "  Sat-Sun      around the clock\n"
     "\n"
     "  Line 1       V.34, 28800 bps\n"
     "  Line 2       V.32bis, 14400 bps\n"
     "\n"
     "  The system is down for maintenance on the first Sunday of every month.\n"},

    {"Command: NewFiles\n",
     "OS2UTIL  ZIP    48213  28.06.95  Small utilities for OS/2 Warp\n"
     "TAVRO21  ARJ   312877  30.06.95  Tavro Mail 2.1, the mailer of this system\n"
     "MAPS95   LZH   120004  01.07.95  Maps for the summer meeting\n"},
};

// UTF-8 to code page 437 for the letters the texts use; anything else non-ASCII is an error.
bool ToCp437(const std::string& in, std::string* out) {
  // Each key is two bytes in UTF-8 and becomes one byte, so the packet comes out shorter than the
  // source text. A new letter in the texts needs an entry here, or the program stops with an
  // error.
  static const struct {
    const char* utf8;
    char cp;
  } kMap[] = {{"ä", '\x84'}, {"ö", '\x94'}, {"å", '\x86'}, {"Ä", '\x8E'},
              {"Ö", '\x99'}, {"Å", '\x8F'}, {"»", '\xAF'}, {"é", '\x82'}};
  // The loop body moves i by one for ASCII and by the length of the key for a mapped letter, so i
  // is at the start of a character on each pass. Output is appended to what *out already holds.
  for (size_t i = 0; i < in.size();) {
    // Plain char may be signed; a lead byte such as 0xC3 would then be negative and pass the ASCII
    // test below.
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      *out += in[i++];
      // ASCII bytes are copied as they are, which keeps line ends and tabs, and also the brackets
      // and braces that stand for national letters in the 7-bit message.
      continue;
    }
    bool found = false;
    for (const auto& m : kMap) {
      size_t n = std::strlen(m.utf8);
      // Near the end of the input compare takes only the bytes that are left, so a cut-off letter
      // just fails to match. For "sää", five bytes in, the result is 's', 0x84, 0x84.
      if (in.compare(i, n, m.utf8) == 0) {
        *out += m.cp;
        i += n;
        found = true;
        break;
      }
    }
    // On failure *out keeps the part converted so far; main drops it and writes no file.
    if (!found) return false;
  }
  return true;
}

// Counts line ends, not pieces of text: "a\nb\n" gives 2, "a\nb" gives 1 and "" gives 0.
int CountLines(const char* text) {
  int n = 0;
  // The comparison adds 1 for a line end and 0 for any other character.
  for (const char* p = text; *p; ++p) n += *p == '\n';
  return n;
}

// Replaces an existing file. Binary mode keeps the packet's LF line ends and the configuration's
// bytes from being translated on systems that do so.
bool WriteBytes(const std::string& path, const void* data, size_t len) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, len, f) == len;
  // fclose comes first in the expression so that the file is closed even after a short write. Its
  // result counts too, because buffered data may fail to reach the disk only at this point.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? std::string(argv[1]) + "/" : std::string();

  std::string utf8;
  for (const Item& item : kItems) {
    utf8 += item.head;
    utf8 += "Lines: " + std::to_string(CountLines(item.text)) + "\n";
    utf8 += item.text;
  }
  std::string packet;
  if (!ToCp437(utf8, &packet)) {
    std::fprintf(stderr, "make_demo: a character without a code page 437 form\n");
    return 1;
  }
  if (!WriteBytes(dir + "DEMO.td", packet.data(), packet.size())) {
    std::perror("make_demo: DEMO.td");
    return 1;
  }

  Config config;
  SetDefaultConfig(&config);
  config.userName = kDemoUser;
  // The demo travels to other machines: an empty editor command starts the default editor
  // of the machine it runs on (sensible-editor, else $VISUAL, else $EDITOR, else vi).
  // Nor a byte of this machine's default after the terminator: the file is the same everywhere.
  config.editorCommand.clear();
  std::fill_n(config.record.begin() + config_offset::kEditorCommand, 81, 0);
  // make demo installs zip and unzip, not every archiver: the reply is packed with zip.
  config.defaultNameExt = kPackerZIP;
  // The demo arrives as a download (tools/demo.sh zips it into download/) and keeps one old
  // generation, so that after Alt-Q its archive is still in OLDMSGS, as a real one would be.
  config.downloadDir = kDemoDownloadDir;
  config.savedOldPackets = 1;
  uint8_t file[kConfigFileSize];
  file[0] = kConfigVersion;
  EncodeConfig(config, file + 1);
  if (!WriteBytes(dir + "Nobrak2.cfg", file, sizeof file)) {
    std::perror("make_demo: Nobrak2.cfg");
    return 1;
  }
  return 0;
}
