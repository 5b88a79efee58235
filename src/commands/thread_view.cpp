#include "commands/thread_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands/area_picker.h"
#include "config/colors.h"
#include "packet/read_marks.h"
#include "packet/store.h"
#include "tui/list.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

namespace {

// Deeper replies are drawn at this depth: the sender and subject must stay in sight.
constexpr int kMaxIndentDepth = 12;
constexpr int kRowWidth = 74;  // columns 4 to 77
constexpr int kSenderWidth = 18;

// The area run that holds record n (its own area name and range), or nullptr.
const AreaEntry* RunOf(ReaderSession& s, int n, const MessageHeader& h) {
  for (const AreaEntry& e : s.store.areaTable)
    if (e.name == h.area && n >= e.first && n <= e.first + e.count - 1) return &e;
  return nullptr;
}

struct Node {
  int record;
  uint16_t number, reply, next, nreply;
};

}  // namespace

namespace {

// The reply trees of one area run: its messages, each one's parent (an offset, -1 for none)
// and the children of each in packet order (offsets into children from first_child).
struct RunTrees {
  std::vector<Node> nodes;
  std::vector<int> parent, first_child, children;
};

RunTrees BuildRunTrees(PacketStore& store, const AreaEntry& run) {
  RunTrees t;
  const int size = run.count;
  std::vector<Node>& nodes = t.nodes;
  nodes.reserve(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) {
    const int n = run.first + i;
    MessageLinks l{};
    if (const uint8_t* raw = IndexRecordBytes(store, n)) DecodeMessageLinks(raw, &l);
    nodes.push_back({n, l.number, l.reply, l.next, l.nreply});
  }
  // The first message of a number is the one a link names, as with the link keys.
  std::vector<int> by_number(65536, -1);
  for (int i = 0; i < size; ++i)
    if (nodes[i].number != 0 && by_number[nodes[i].number] < 0) by_number[nodes[i].number] = i;
  auto find = [&](uint16_t number) { return number == 0 ? -1 : by_number[number]; };

  // A message's parent is the one it answers; where that link is missing, a NEXT link (a reply
  // to that message) or an NREPLY link (the next reply to the same message) names it.
  std::vector<int>& parent = t.parent;
  parent.assign(static_cast<size_t>(size), -1);
  for (int i = 0; i < size; ++i) {
    const int p = find(nodes[i].reply);
    if (p != i) parent[i] = p;
  }
  for (int i = 0; i < size; ++i) {
    const int c = find(nodes[i].next);
    if (c >= 0 && c != i && parent[c] < 0) parent[c] = i;
  }
  for (int i = 0; i < size; ++i) {
    const int s = find(nodes[i].nreply);
    if (s >= 0 && s != i && parent[s] < 0 && parent[i] >= 0 && parent[i] != s)
      parent[s] = parent[i];
  }

  // Children in packet order, as offsets into one array.
  t.first_child.assign(static_cast<size_t>(size) + 1, 0);
  t.children.assign(static_cast<size_t>(size), 0);
  for (int i = 0; i < size; ++i)
    if (parent[i] >= 0) ++t.first_child[parent[i] + 1];
  for (int i = 0; i < size; ++i) t.first_child[i + 1] += t.first_child[i];
  std::vector<int> fill(t.first_child.begin(), t.first_child.end() - 1);
  for (int i = 0; i < size; ++i)
    if (parent[i] >= 0) t.children[fill[parent[i]]++] = i;
  return t;
}

// Depth first from root, without recursion (a discussion can be a thousand replies deep); each
// message once, so that a loop is cut where it would repeat one.
void WalkTree(const RunTrees& t, int root, std::vector<char>* seen, std::vector<ThreadLine>* lines) {
  std::vector<std::pair<int, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [i, depth] = stack.back();
    stack.pop_back();
    if ((*seen)[i]) continue;
    (*seen)[i] = 1;
    lines->push_back({t.nodes[i].record, depth});
    for (int k = t.first_child[i + 1] - 1; k >= t.first_child[i]; --k)
      if (!(*seen)[t.children[k]]) stack.push_back({t.children[k], depth + 1});
  }
}

}  // namespace

std::vector<ThreadLine> BuildThread(ReaderSession& s, int current) {
  if (current < 1 || current > RecordCount(s.store)) return {};
  IndexRecord r;
  ReadIndexRecord(s.store, current, &r);
  const AreaEntry* run = RunOf(s, current, r.header);
  if (!run) return {{current, 0}};
  const RunTrees t = BuildRunTrees(s.store, *run);
  const int size = run->count;

  // Up to the first message; a loop of parents ends where it would come round again.
  std::vector<char> seen(static_cast<size_t>(size), 0);
  int root = current - run->first;
  seen[root] = 1;
  while (t.parent[root] >= 0 && !seen[t.parent[root]]) {
    root = t.parent[root];
    seen[root] = 1;
  }
  std::fill(seen.begin(), seen.end(), 0);
  std::vector<ThreadLine> lines;
  WalkTree(t, root, &seen, &lines);
  return lines;
}

std::vector<int> RunInDiscussionOrder(PacketStore& store, const AreaEntry& run) {
  if (run.count <= 0) return {};
  const RunTrees t = BuildRunTrees(store, run);
  const int size = run.count;
  std::vector<char> seen(static_cast<size_t>(size), 0);
  std::vector<ThreadLine> lines;
  lines.reserve(static_cast<size_t>(size));
  // The trees by their roots in packet order; then what only a loop of parents holds.
  for (int i = 0; i < size; ++i)
    if (t.parent[i] < 0) WalkTree(t, i, &seen, &lines);
  for (int i = 0; i < size; ++i)
    if (!seen[i]) WalkTree(t, i, &seen, &lines);
  std::vector<int> out;
  out.reserve(lines.size());
  for (const ThreadLine& l : lines) out.push_back(l.record);
  return out;
}

void ThreadView(ReaderSession& s) {
  const std::vector<ThreadLine> lines = BuildThread(s, s.pos.current);
  if (lines.empty()) return;
  const int total = static_cast<int>(lines.size());

  OpenAreaWindow(s, "Thread");
  ListClass list(4, 4, 77, ScreenRows() - 3, s.Color(kWindowHightexts), s.Color(kSelectionBars));
  // A long discussion is listed whole, so that the current message can be under the bar.
  list.limit = 0;
  int current_row = -1;
  char row[kRowWidth + 1];
  MessageHeader h;  // a copy of each row's record, shown in place
  AddRowsWithSpinner(s, list, 74, 0, total - 1, [&](int i) {
    const ThreadLine& t = lines[static_cast<size_t>(i)];
    if (t.record == s.pos.current) current_row = i;
    ReadHeader(s.store, t.record, &h);
    const int indent = 2 * std::min(t.depth, kMaxIndentDepth);
    std::snprintf(row, sizeof row, "%c %*s%-*.*s  %s", IsRead(s.store.marks, t.record) ? ' ' : '+',
                  indent, "", kSenderWidth, kSenderWidth, Sf7Display(s, h.from.data()),
                  Sf7Display(s, h.subject.data()));
    PadRight(row, kRowWidth);
    return row;
  });
  if (current_row >= 0) list.SelectItem(current_row + 1);
  list.DrawList();

  const KeyCode key = RunListKeys(
      list, [&] { DrawListCounter(s, 76, "\xc4\xc4\xc4", list.top + list.row + 1, total); });
  if (key != kKeyEnter) return;
  const int chosen = list.top + list.row;
  if (chosen < 0 || chosen >= total) return;
  s.pos.current = static_cast<uint16_t>(lines[static_cast<size_t>(chosen)].record);
  ShowMessage(s, 0);
}
