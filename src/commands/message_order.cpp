#include "commands/message_order.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string_view>

#include "commands/thread_view.h"
#include "packet/store.h"
#include "tui/text.h"

namespace {

const char* const kNames[] = {"Packet order", "Discussion", "Sender", "Subject", "Date"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool Digits(const char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}

// The records of the packet with discussion's order inside each area run, runs and records outside
// them where they stand.
std::vector<int> DiscussionOrder(PacketStore& store, int count) {
  std::vector<const AreaEntry*> runs;
  for (const AreaEntry& e : store.areaTable)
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
      for (int m : RunInDiscussionOrder(store, *runs[r]))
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

void AppendUpper(std::string_view field, size_t skip, std::string* out) {
  for (size_t i = skip; i < field.size(); ++i)
    out->push_back(static_cast<char>(ToUpper437(static_cast<unsigned char>(field[i]))));
}

bool StartsWithRe(const char* p, size_t left) {
  return left >= 4 && (p[0] == 'R' || p[0] == 'r') && (p[1] == 'E' || p[1] == 'e') && p[2] == ':' &&
         p[3] == ' ';
}

// The key of a header's sender, subject or date for the order, appended to out.
void AppendSortKey(MessageOrder order, std::string_view from, std::string_view subject,
                   std::string_view date, std::string* out) {
  switch (order) {
    case MessageOrder::kSender: AppendUpper(from, 0, out); return;
    case MessageOrder::kSubject: {
      const size_t n = subject.size();
      size_t skip = 0;
      while (StartsWithRe(subject.data() + skip, n - skip)) skip += 4;
      AppendUpper(subject, skip, out);
      return;
    }
    case MessageOrder::kDate: {
      // "05-Jul-1995, 14:03", as the index shows dates.
      const char* d = date.data();
      if (date.size() < 18 || !Digits(d, 2) || !Digits(d + 7, 4) ||
          !Digits(d + 13, 2) || !Digits(d + 16, 2))
        return;
      int month = 0;
      for (int m = 0; m < 12 && month == 0; ++m)
        if (std::strncmp(d + 3, kMonths[m], 3) == 0) month = m + 1;
      if (month == 0) return;
      // Year, month, day, hour and minute: 12 digits that sort as the dates do.
      out->append(d + 7, 4);
      out->push_back(static_cast<char>('0' + month / 10));
      out->push_back(static_cast<char>('0' + month % 10));
      out->append(d, 2);
      out->append(d + 13, 2);
      out->append(d + 16, 2);
      return;
    }
    default: return;
  }
}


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
  std::string key;
  // The date as shown: up to a terminator inside it.
  AppendSortKey(order, h.from, h.subject, std::string_view(h.date.c_str()), &key);
  return key;
}

std::vector<int> OrderMessages(PacketStore& store, MessageOrder order, int count) {
  if (count <= 0) return {};
  if (order == MessageOrder::kDiscussion) return DiscussionOrder(store, count);
  std::vector<int> records(static_cast<size_t>(count));
  std::iota(records.begin(), records.end(), 1);
  if (order == MessageOrder::kPacket) return records;
  // The keys side by side in one string: a packet of any size costs one allocation for them.
  std::string arena;
  arena.reserve(static_cast<size_t>(count) * 20);
  std::vector<uint32_t> start(static_cast<size_t>(count) + 2, 0);
  MessageHeader h;  // of a record whose field is decoded from UTF-8
  for (int n = 1; n <= count; ++n) {
    start[static_cast<size_t>(n)] = static_cast<uint32_t>(arena.size());
    // The keys come from the record's bytes; an unreadable record has empty fields.
    const uint8_t* raw = IndexRecordBytes(store, n);
    const HeaderTexts t = raw ? ViewHeaderTexts(raw) : HeaderTexts();
    // Only a field with a byte beyond ASCII can be UTF-8: the others need no decoding.
    const std::string_view field = order == MessageOrder::kSender ? t.from : t.subject;
    bool high = false;
    for (size_t i = 0; i < field.size() && !high; ++i) high = field[i] & 0x80;
    if (high && order != MessageOrder::kDate) {
      DecodeRecordHeader(raw, &h);
      DecodeHeaderFields(&h);
      AppendSortKey(order, h.from, h.subject, h.date, &arena);
    } else {
      AppendSortKey(order, t.from, t.subject, t.date, &arena);
    }
  }
  start[static_cast<size_t>(count) + 1] = static_cast<uint32_t>(arena.size());
  auto key = [&](int n) {
    const size_t b = start[static_cast<size_t>(n)], e = start[static_cast<size_t>(n) + 1];
    return std::string_view(arena).substr(b, e - b);
  };
  // The first 16 bytes of each key as two numbers that compare as the bytes do: most comparisons
  // end there, without touching the keys.
  struct Entry {
    uint64_t head[2];
    int record;
  };
  std::vector<Entry> entries(static_cast<size_t>(count));
  for (int n = 1; n <= count; ++n) {
    const std::string_view k = key(n);
    Entry& e = entries[static_cast<size_t>(n) - 1];
    e.head[0] = e.head[1] = 0;
    for (size_t i = 0; i < 16 && i < k.size(); ++i)
      e.head[i / 8] |= static_cast<uint64_t>(static_cast<unsigned char>(k[i]))
                       << (56 - 8 * (i % 8));
    e.record = n;
  }
  // Equal keys keep their packet order.
  std::sort(entries.begin(), entries.end(), [&key](const Entry& a, const Entry& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    const std::string_view ka = key(a.record), kb = key(b.record);
    if (ka.size() > 16 || kb.size() > 16) {
      const int c = ka.compare(kb);
      if (c != 0) return c < 0;
    }
    return a.record < b.record;
  });
  for (int i = 0; i < count; ++i)
    records[static_cast<size_t>(i)] = entries[static_cast<size_t>(i)].record;
  return records;
}

MessageOrder& CurrentMessageOrder(ReaderSession& s) { return s.messageOrder.order; }

const std::vector<int>& MessagesInCurrentOrder(ReaderSession& s, int count) {
  MessageOrderState& o = s.messageOrder;
  if (o.madeFor != o.order || o.madeCount != count) {
    o.records = OrderMessages(s.store, o.order, count);
    o.madeFor = o.order;
    o.madeCount = count;
  }
  return o.records;
}

void ForgetMessageOrder(ReaderSession& s) {
  MessageOrderState& o = s.messageOrder;
  o.madeFor = MessageOrder::kCount;
  o.madeCount = -1;
  std::vector<int>().swap(o.records);
}
