// The QWK reader on arbitrary bytes: the first two bytes give the length of CONTROL.DAT, the
// rest is MESSAGES.DAT. A packet that is not refused must be packet text whose header lines
// fit their buffer and whose "Lines" counts meet the next item, with a BBSID that can name a
// file; its information must read back, and a REP built for its first conference must read
// back whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "packet/qwk.h"

namespace {

// Walks the packet text: every line outside a text block is a header line with a colon and
// at most 255 characters, every "Lines" count is followed by that many lines.
void CheckPacketText(const std::string& td, int messages) {
  size_t pos = 0;
  int items = 0;
  while (pos < td.size()) {
    const size_t lf = td.find('\n', pos);
    if (lf == std::string::npos) std::abort();  // every line ends
    std::string line = td.substr(pos, lf - pos);
    pos = lf + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 255 || line.find(':') == std::string::npos) std::abort();
    if (line.rfind("Command: ", 0) == 0) ++items;
    if (line.rfind("Lines: ", 0) == 0) {
      const long n = std::strtol(line.c_str() + 7, nullptr, 10);
      for (long k = 0; k < n; ++k) {
        const size_t end = td.find('\n', pos);
        if (end == std::string::npos) std::abort();
        pos = end + 1;
      }
    }
  }
  if (items != messages + 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t control_len = std::min<size_t>(size - 2, data[0] | data[1] << 8);
  const std::string control(reinterpret_cast<const char*>(data) + 2, control_len);
  const std::string messages(reinterpret_cast<const char*>(data) + 2 + control_len,
                             size - 2 - control_len);
  const QwkConversion c = ConvertQwk(control, messages);
  if (!c.ok) {
    if (c.error.empty() || !c.td.empty()) std::abort();
    return 0;
  }
  if (!ValidBbsId(c.info.bbsId) || c.messages < 0 || c.damaged < 0) std::abort();
  CheckPacketText(c.td, c.messages);

  QwkInfo back;
  if (!DecodeQwkInfo(EncodeQwkInfo(c.info), &back) || back.bbsId != c.info.bbsId ||
      back.conferences.size() != c.info.conferences.size() ||
      back.numbers.size() != c.info.numbers.size())
    std::abort();
  if (c.info.conferences.empty()) return 0;

  const QwkConference& conf = c.info.conferences[0];
  const std::string tr = "Command: Post\r\nArea: " + conf.area +
                         "\r\nReply: 7\r\nSubject: s\r\nTo: t\r\nLines: 1\r\nx\r\n"
                         "Command: Join\r\nArea: " + conf.area + "\r\nLines: 0\r\n";
  std::tm now{};
  now.tm_year = 127;
  now.tm_mday = 1;
  const RepBuild rep = BuildRepMessages(tr, c.info, "Fuzz User", now);
  if (!rep.ok || rep.messages != 2 || rep.msg.size() % kQwkBlock != 0) std::abort();
  const QwkBlocks read = ReadQwkBlocks(rep.msg);
  if (read.damaged != 0 || read.messages.size() != 2 || read.messages[0].conference != conf.number)
    std::abort();
  return 0;
}
