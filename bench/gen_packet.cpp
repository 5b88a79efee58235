// Writes a deterministic packet for the benchmarks: N messages over A areas with quoted
// lines, tabs, tear and origin lines, an "INFO" area list, bulletins and new-files items.
//
//   gen_packet <out.td> <messages> <areas> <seed> [--crlf] [--thread N]
//
// With --thread the first N messages of the first area are one discussion: each answers one of
// the messages before it; the later messages of that area answer only each other.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rng.h"

namespace {

const char* const kWords[] = {
    "the",    "modem",  "board",   "message", "reply",   "file",    "upload",  "download",
    "packet", "reader", "system",  "sysop",   "echo",    "area",    "night",   "call",
    "baud",   "line",   "archive", "zip",     "thanks",  "hello",   "question", "answer",
    "about",  "with",   "from",    "when",    "where",   "which",   "would",   "could",
    "really", "maybe",  "because", "another", "program", "version", "driver",  "screen",
    "colour", "config", "problem", "works",   "again",   "today",   "later",   "network",
};
const char* const kNames[] = {"Ann Smith",  "Bob Tester", "Carl Jensen", "Dora Lind",
                              "Erik Berg",  "Frida Holm", "Gustav Ek",   "Hanna Nord",
                              "Ivar Strom", "Johanna Al", "Karl Lund",   "Lena Vik"};
const char* const kStatus[] = {"", "Read", "Private", "Private Read"};

struct Out {
  FILE* f;
  bool crlf;
  void Line(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), f);
    if (crlf) std::fputc('\r', f);
    std::fputc('\n', f);
  }
};

std::string Sentence(Rng& r, int max_len) {
  std::string s;
  int target = 20 + r.Below(max_len - 20);
  while (static_cast<int>(s.size()) < target) {
    if (!s.empty()) s += ' ';
    s += kWords[r.Below(static_cast<int>(std::size(kWords)))];
  }
  if (static_cast<int>(s.size()) > max_len) s.resize(static_cast<size_t>(max_len));
  return s;
}

std::string AreaName(int i) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "AREA.%03d.DISCUSSION", i + 1);
  return buf;
}

// Room for any int in each field, so that no build warns of truncation; 14 digits are written.
void Date(Rng& r, char (&out)[72]) {
  std::snprintf(out, sizeof out, "%04d%02d%02d%02d%02d%02d", 1994 + r.Below(3), 1 + r.Below(12),
                1 + r.Below(28), r.Below(24), r.Below(60), r.Below(60));
}

// thread: the size of the first area's discussion (0: none, or not the first area).
void Message(Out& o, Rng& r, const std::string& area, int number, int thread) {
  const char* from = kNames[r.Below(12)];
  const char* to = r.Below(4) == 0 ? "All" : kNames[r.Below(12)];
  char date[72];
  Date(r, date);
  std::vector<std::string> text;
  int body = 6 + r.Below(18);
  for (int i = 0; i < body; ++i) {
    switch (r.Below(8)) {
      case 0:
      case 1:
        text.push_back(std::string(r.Below(2) ? " AS> " : "> ") + Sentence(r, 70));
        break;
      case 2:
      {
        // Built by appending: gcc 12 warns falsely on "\t" + std::string&&.
        std::string line = "\t";
        line += Sentence(r, 60);
        line += '\t';
        line += std::to_string(r.Below(1000));
        text.push_back(line);
      }
        break;
      case 3:
        text.push_back("");
        break;
      default:
        text.push_back(Sentence(r, 78));
        break;
    }
  }
  text.push_back("");
  text.push_back("--- Nobrak/2 bench");
  text.push_back(" * Origin: The Bench BBS (2:203/" + std::to_string(r.Below(900)) + ")");
  o.Line("Command: Message");
  o.Line("Area: " + area);
  o.Line("Number: " + std::to_string(number));
  if (thread > 0 && number <= thread) {
    if (number > 1) o.Line("Reply: " + std::to_string(1 + r.Below(number - 1)));
  } else if (thread > 0) {
    if (number > thread + 1 && r.Below(3) == 0)
      o.Line("Reply: " + std::to_string(thread + 1 + r.Below(number - 1 - thread)));
  } else if (number > 1 && r.Below(3) == 0) {
    o.Line("Reply: " + std::to_string(1 + r.Below(number - 1)));
  }
  o.Line("Subject: " + Sentence(r, 50));
  o.Line(std::string("Date: ") + date);
  o.Line(std::string("From: ") + from);
  o.Line(std::string("To: ") + to);
  const char* status = kStatus[r.Below(4)];
  if (*status) o.Line(std::string("Status: ") + status);
  o.Line("Lines: " + std::to_string(text.size()));
  for (const std::string& l : text) o.Line(l);
}

void Item(Out& o, Rng& r, const char* command, int lines) {
  o.Line(std::string("Command: ") + command);
  if (std::strcmp(command, "Bulletin") == 0) o.Line("Number: " + std::to_string(1 + r.Below(20)));
  o.Line("Lines: " + std::to_string(lines));
  for (int i = 0; i < lines; ++i) o.Line(Sentence(r, 78));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s <out.td> <messages> <areas> <seed> [--crlf] [--thread N]\n",
                 argv[0]);
    return 2;
  }
  int messages = std::atoi(argv[2]);
  int areas = std::atoi(argv[3]);
  Rng r{static_cast<uint64_t>(std::strtoull(argv[4], nullptr, 10))};
  bool crlf = false;
  int thread = 0;
  for (int i = 5; i < argc; ++i) {
    if (std::strcmp(argv[i], "--crlf") == 0) crlf = true;
    if (std::strcmp(argv[i], "--thread") == 0 && i + 1 < argc) thread = std::atoi(argv[++i]);
  }
  if (messages < 0 || areas < 1) return 2;
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  Out o{f, crlf};

  o.Line("Command: Info");
  o.Line("System: The Bench BBS");
  static const char* const kAreaStatus[] = {"Must", "Netmail", "Private", "NoReply Resume", ""};
  static const char* const kAccess[] = {"Member Read Write", "Read", "Member Read"};
  for (int a = 0; a < areas; ++a) {
    o.Line("Area: " + AreaName(a));
    if (*kAreaStatus[a % 5]) o.Line(std::string("Status: ") + kAreaStatus[a % 5]);
    o.Line(std::string("Access: ") + kAccess[a % 3]);
  }
  o.Line("Lines: 0");
  Item(o, r, "Bulletin", 40);
  Item(o, r, "NewFiles", 120);

  // Messages stand together by area, as a BBS packs them.
  int written = 0;
  for (int a = 0; a < areas; ++a) {
    int in_area = messages / areas + (a < messages % areas ? 1 : 0);
    for (int i = 0; i < in_area; ++i) Message(o, r, AreaName(a), i + 1, a == 0 ? thread : 0);
    written += in_area;
    if (a % 50 == 49) Item(o, r, "Bulletin", 20);
  }
  if (std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::printf("%d messages in %d areas\n", written, areas);
  return 0;
}
