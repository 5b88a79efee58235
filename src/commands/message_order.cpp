#include "commands/message_order.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "commands/thread_view.h"
#include "packet/store.h"
#include "tui/text.h"

namespace {

const char* const kNames[] = {"Packet order", "Discussion", "Sender", "Subject", "Date"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string Upper(const char* field, size_t width) {
  std::string s(field, strnlen(field, width));
  for (char& c : s) c = static_cast<char>(ToUpper437(static_cast<unsigned char>(c)));
  return s;
}

bool Digits(const char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}

// The records of the packet with discussion's order inside each area run, runs and records outside
// them where they stand.
std::vector<int> DiscussionOrder(int count) {
  std::vector<const AreaEntry*> runs;
  for (const AreaEntry& e : Store().areaTable)
    if (e.count > 0 && e.first >= 1 && e.first + e.count - 1 <= count) runs.push_back(&e);
  std::sort(runs.begin(), runs.end(),
            [](const AreaEntry* a, const AreaEntry* b) { return a->first < b->first; });
  std::vector<int> out;
  out.reserve(static_cast<size_t>(count));
  std::vector<char> placed(static_cast<size_t>(count) + 1, 0);
  size_t r = 0;
  for (int n = 1; n <= count; ++n) {
    while (r < runs.size() && runs[r]->first < n) ++r;  // runs that overlap an earlier one
    if (r < runs.size() && runs[r]->first == n) {
      for (int m : RunInDiscussionOrder(*runs[r]))
        if (m >= 1 && m <= count && !placed[static_cast<size_t>(m)]) {
          placed[static_cast<size_t>(m)] = 1;
          out.push_back(m);
        }
      ++r;
    }
    if (!placed[static_cast<size_t>(n)]) {
      placed[static_cast<size_t>(n)] = 1;
      out.push_back(n);
    }
  }
  return out;
}

struct SittingOrder {
  MessageOrder order = MessageOrder::kPacket;
  MessageOrder madeFor = MessageOrder::kCount;
  int madeCount = -1;
  std::vector<int> records;
};
SittingOrder g_sitting;

}  // namespace

MessageOrder NextMessageOrder(MessageOrder order) {
  const int next = static_cast<int>(order) + 1;
  return next >= static_cast<int>(MessageOrder::kCount) ? MessageOrder::kPacket
                                                        : static_cast<MessageOrder>(next);
}

const char* MessageOrderName(MessageOrder order) {
  const int i = static_cast<int>(order);
  return i >= 0 && i < static_cast<int>(MessageOrder::kCount) ? kNames[i] : kNames[0];
}

std::string MessageSortKey(MessageOrder order, const MessageHeader& h) {
  switch (order) {
    case MessageOrder::kSender: return Upper(h.from, sizeof h.from);
    case MessageOrder::kSubject: {
      std::string s = Upper(h.subject, sizeof h.subject);
      while (s.compare(0, 4, "RE: ") == 0) s.erase(0, 4);
      return s;
    }
    case MessageOrder::kDate: {
      // "05-Jul-1995, 14:03", as the index shows dates.
      const char* d = h.date;
      if (strnlen(d, sizeof h.date) < 18 || !Digits(d, 2) || !Digits(d + 7, 4) ||
          !Digits(d + 13, 2) || !Digits(d + 16, 2))
        return std::string();
      int month = 0;
      for (int m = 0; m < 12; ++m)
        if (std::strncmp(d + 3, kMonths[m], 3) == 0) month = m + 1;
      if (month == 0) return std::string();
      char key[16];
      std::memcpy(key, d + 7, 4);
      key[4] = static_cast<char>('0' + month / 10);
      key[5] = static_cast<char>('0' + month % 10);
      std::memcpy(key + 6, d, 2);
      std::memcpy(key + 8, d + 13, 2);
      std::memcpy(key + 10, d + 16, 2);
      return std::string(key, 12);
    }
    default: return std::string();
  }
}

std::vector<int> OrderMessages(MessageOrder order, int count) {
  if (count <= 0) return {};
  if (order == MessageOrder::kDiscussion) return DiscussionOrder(count);
  std::vector<int> records(static_cast<size_t>(count));
  std::iota(records.begin(), records.end(), 1);
  if (order == MessageOrder::kPacket) return records;
  std::vector<std::string> keys(static_cast<size_t>(count) + 1);
  MessageHeader h;
  for (int n = 1; n <= count; ++n) {
    ReadHeader(n, &h);
    DecodeHeaderFields(&h);
    keys[static_cast<size_t>(n)] = MessageSortKey(order, h);
  }
  std::stable_sort(records.begin(), records.end(), [&keys](int a, int b) {
    return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
  });
  return records;
}

MessageOrder& CurrentMessageOrder() { return g_sitting.order; }

const std::vector<int>& MessagesInCurrentOrder(int count) {
  if (g_sitting.madeFor != g_sitting.order || g_sitting.madeCount != count) {
    g_sitting.records = OrderMessages(g_sitting.order, count);
    g_sitting.madeFor = g_sitting.order;
    g_sitting.madeCount = count;
  }
  return g_sitting.records;
}

void ForgetMessageOrder() {
  g_sitting.madeFor = MessageOrder::kCount;
  g_sitting.madeCount = -1;
  std::vector<int>().swap(g_sitting.records);
}
