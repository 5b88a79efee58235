// The twit list and the limit as a user feels them: the real program in a pseudo-terminal.
//
// Opening: the program started on the packet (its index already there), timed from its start
// to its first message on the terminal, alternately without a twit file and with one of 50
// rules. The rules match no message but have the lengths of the packet's senders and subjects
// (the letters changed), so no record is passed on its lengths alone: every record is read and
// compared with every rule. The extra time is each pair's difference.
//
// The limit: in one running program, | with a word that no message holds, by headers and by
// texts, each timed from the Enter to "No message matches." on the terminal; `grep -c -i -F`
// of the word on the packet and F's miss by texts (from the Enter to its "not found." notice)
// are timed beside them in the same round. Each figure is the median of <repeats>, with the
// lowest and highest; each ratio is the median of the rounds' ratios. Prints key=value lines.
//
//   bench_work_pty <nobrak2> <directory> <packet> <repeats> <missing word>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "pty.h"
#include "stats.h"

namespace {

using bench::Clock;
using bench::Seconds;

// Says what did not come and what the terminal was sent instead; -1.
double Unexpected(const std::string& seen, const char* what) {
  std::fprintf(stderr, "%s did not show; the terminal was sent %zu bytes:\n%s\n", what, seen.size(),
               seen.substr(seen.size() > 2000 ? seen.size() - 2000 : 0).c_str());
  return -1;
}

// 50 rules on senders, subjects and both, for all areas, of the lengths the packet's senders
// and subjects have, matching none of them (every letter made a 'q', which no name or subject
// of the packet is made of).
std::string TwitFile(const std::string& td) {
  std::ifstream in(td, std::ios::binary);
  std::set<size_t> from_lengths, subject_lengths;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("From: ", 0) == 0) from_lengths.insert(line.size() - 6);
    if (line.rfind("Subject: ", 0) == 0) subject_lengths.insert(line.size() - 9);
  }
  std::vector<std::string> rules;
  auto q = [](size_t n) { return std::string(std::max<size_t>(n, 1), 'q'); };
  for (size_t n : from_lengths) rules.push_back("F\t" + q(n) + "\t*");
  for (size_t n : subject_lengths) rules.push_back("S\t" + q(n) + "\t*");
  for (size_t i = 0; rules.size() < 50; ++i)
    rules.push_back("B\t" + q(5 + i % 20) + "\t" + q(20 + i % 30) + "\t*");
  rules.resize(50);
  std::string out;
  for (const std::string& r : rules) out += r + "\r\n";
  return out;
}

const auto Soon = [] { return Clock::now() + std::chrono::seconds(10); };

// Types key, waits for the scope question, answers it, waits for the text field and types the
// word; then times the Enter to the text that ends it. -1 when something did not come.
double TimeAsked(int fd, const char* key, const char* scope, const char* field,
                 const std::string& word, const char* end) {
  std::string seen;
  bench::Send(fd, key);
  if (!bench::Drain(fd, &seen, "(h/t/B)?", Soon())) return Unexpected(seen, "the scope question");
  bench::Send(fd, scope);
  if (!bench::Drain(fd, &seen, field, Soon())) return Unexpected(seen, "the text field");
  bench::Send(fd, word);
  bench::DrainUntilQuiet(fd, 100, Soon());
  seen.clear();
  const auto t0 = Clock::now();
  bench::Send(fd, "\r");
  if (!bench::Drain(fd, &seen, end, Clock::now() + std::chrono::seconds(60)))
    return Unexpected(seen, end);
  const double t = Seconds(Clock::now() - t0);
  // The notice goes after its second; the next one starts on a quiet screen.
  bench::DrainUntilQuiet(fd, 1300, Clock::now() + std::chrono::seconds(5));
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <nobrak2> <dir> <packet> <repeats> <missing word>\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1], dir = argv[2], packet = argv[3], word = argv[5];
  const int repeats = std::max(1, std::atoi(argv[4]));
  const std::string td = dir + "/" + packet + ".td", twits = dir + "/Nobrak.twt";
  if (!bench::WriteConfig(dir, 0)) {
    std::fprintf(stderr, "cannot write %s/Nobrak2.cfg\n", dir.c_str());
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  const std::string rules = TwitFile(td);

  // Opening, with the index made first (untimed).
  std::remove(twits.c_str());
  if (bench::TimeOpen(program, dir, packet) < 0) return 1;
  std::vector<double> none, fifty, extra;
  for (int i = 0; i < repeats; ++i) {
    std::remove(twits.c_str());
    const double a = bench::TimeOpen(program, dir, packet);
    std::ofstream(twits, std::ios::binary) << rules;
    const double b = bench::TimeOpen(program, dir, packet);
    if (a < 0 || b < 0) return 1;
    none.push_back(a);
    fifty.push_back(b);
    extra.push_back(b - a);
  }
  std::remove(twits.c_str());

  // The limit and its anchors in one program.
  int master = -1;
  pid_t pid = bench::StartInPty(program, {packet}, dir, &master);
  if (pid < 0) return 2;
  std::string screen;
  if (!bench::Drain(master, &screen, "Subject:", Clock::now() + std::chrono::seconds(120))) {
    Unexpected(screen, "the reader's first message");
    kill(pid, SIGKILL);
    return 1;
  }
  bench::DrainUntilQuiet(master, 500, Clock::now() + std::chrono::seconds(5));
  std::vector<double> headers, greps, texts, misses, header_ratios, text_ratios;
  int status = 0;
  for (int i = 0; i < repeats; ++i) {
    const double h = TimeAsked(master, "|", "H", "limit to", word, "matches.");
    const double g = bench::TimeGrep(word, td);
    const double t = TimeAsked(master, "|", "T", "limit to", word, "matches.");
    const double f = TimeAsked(master, "F", "T", "searched:", word, "not found.");
    if (h < 0 || g < 0 || t < 0 || f < 0) {
      status = 1;
      break;
    }
    headers.push_back(h);
    greps.push_back(g);
    texts.push_back(t);
    misses.push_back(f);
    header_ratios.push_back(g > 0 ? h / g : 99.0);
    text_ratios.push_back(f > 0 ? t / f : 99.0);
  }
  bench::EndInPty(pid, master, SIGTERM, true, 200);
  if (status != 0) return status;

  using bench::PrintStats;
  using bench::Summarize;
  std::printf("rules=50\n");
  PrintStats(stdout, "open_none_s", Summarize(none));
  PrintStats(stdout, "open_rules_s", Summarize(fifty));
  PrintStats(stdout, "twit_extra_s", Summarize(extra));
  PrintStats(stdout, "limit_header_s", Summarize(headers));
  PrintStats(stdout, "grep_s", Summarize(greps));
  PrintStats(stdout, "header_ratio", Summarize(header_ratios), "%.2f");
  PrintStats(stdout, "limit_text_s", Summarize(texts));
  PrintStats(stdout, "f_miss_s", Summarize(misses));
  PrintStats(stdout, "text_ratio", Summarize(text_ratios), "%.2f");
  return 0;
}
