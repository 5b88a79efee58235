#include "packet/twits.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "packet/format.h"
#include "packet/read_marks.h"
#include "packet/store.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "tui/text.h"

namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToUpper437(static_cast<unsigned char>(a[i])) != ToUpper437(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A text as one field of a line: no tab, CR or LF may split it.
std::string Clean(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return out;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return parts;
    start = tab + 1;
  }
}

}  // namespace

std::optional<TwitRule> ParseTwitRule(std::string_view line) {
  const std::vector<std::string_view> parts = SplitTabs(line);
  if (parts.size() < 3 || parts[0].size() != 1) return std::nullopt;
  TwitRule rule;
  switch (parts[0][0]) {
    case 'F':
      if (parts.size() != 3) return std::nullopt;
      rule.field = TwitField::kFrom;
      rule.from = parts[1];
      break;
    case 'S':
      if (parts.size() != 3) return std::nullopt;
      rule.field = TwitField::kSubject;
      rule.subject = SubjectWithoutRe(parts[1]);
      break;
    case 'B':
      if (parts.size() != 4) return std::nullopt;
      rule.field = TwitField::kBoth;
      rule.from = parts[1];
      rule.subject = SubjectWithoutRe(parts[2]);
      break;
    default:
      return std::nullopt;
  }
  const std::string_view area = parts.back();
  if (area.empty()) return std::nullopt;
  if (area != "*") rule.area = area;
  // A rule must name what it matches: an empty name would pass over nothing or everything.
  if (rule.field != TwitField::kSubject && rule.from.empty()) return std::nullopt;
  if (rule.field != TwitField::kFrom && rule.subject.empty()) return std::nullopt;
  return rule;
}

std::string FormatTwitRule(const TwitRule& rule) {
  const std::string area = rule.area.empty() ? "*" : Clean(rule.area);
  switch (rule.field) {
    case TwitField::kFrom:
      return "F\t" + Clean(rule.from) + "\t" + area;
    case TwitField::kSubject:
      return "S\t" + Clean(SubjectWithoutRe(rule.subject)) + "\t" + area;
    case TwitField::kBoth:
      return "B\t" + Clean(rule.from) + "\t" + Clean(SubjectWithoutRe(rule.subject)) + "\t" + area;
  }
  return "";
}

std::string_view SubjectWithoutRe(std::string_view s) {
  for (;;) {
    const size_t start = s.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    s.remove_prefix(start);
    if (s.size() < 3 || !SameNoCase(s.substr(0, 3), "RE:")) return s;
    s.remove_prefix(3);
  }
}

namespace {

bool RuleMatches(const TwitRule& rule, const HeaderTexts& h) {
  if (!rule.area.empty() && rule.area != h.area) return false;
  if (rule.field != TwitField::kSubject && !SameNoCase(rule.from, h.from)) return false;
  if (rule.field != TwitField::kFrom && !SameNoCase(rule.subject, SubjectWithoutRe(h.subject)))
    return false;
  return true;
}

}  // namespace

bool TwitMatches(const TwitRule& rule, const MessageHeader& h) {
  return RuleMatches(rule, ViewHeaderTexts(h));
}

int TwitList::Damaged() const {
  int n = 0;
  // Empty lines and notes ("#" first) are no rules, and no damage either.
  for (const TwitLine& l : lines) n += !l.rule && !l.text.empty() && l.text[0] != '#';
  return n;
}

std::vector<TwitRule> TwitList::Rules() const {
  std::vector<TwitRule> rules;
  for (const TwitLine& l : lines)
    if (l.rule) rules.push_back(*l.rule);
  return rules;
}

bool LoadTwitList(const char* path, TwitList* out) {
  out->lines.clear();
  if (!PathExists(path)) return true;
  std::string data;
  if (!ReadWholeFile(path, &data)) return false;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    std::erase(line, '\r');
    TwitLine l{line, ParseTwitRule(line)};
    out->lines.push_back(std::move(l));
    start = end + 1;
  }
  return true;
}

bool SaveTwitList(const char* path, const TwitList& list) {
  std::string data;
  for (const TwitLine& l : list.lines) data += l.text + "\r\n";
  return WriteFileAtomic(path, data.data(), data.size());
}

bool AppendTwitRule(const char* path, const TwitRule& rule) {
  // A last line that the user left without its end must not run into the new rule.
  std::string line, old;
  if (PathExists(path) && ReadWholeFile(path, &old) && !old.empty() && old.back() != '\n')
    line = "\r\n";
  line += FormatTwitRule(rule) + "\r\n";
  FILE* f = OpenLocked(path, "ab");
  if (!f) return false;
  const bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  return std::fclose(f) == 0 && ok;
}

bool IsTwit(const std::vector<TwitRule>& rules, const MessageHeader& h) {
  for (const TwitRule& r : rules)
    if (TwitMatches(r, h)) return true;
  return false;
}

namespace {

bool HasHighByte(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// FNV-1a of the text in upper case: a field and a rule's text that are the same without
// regard to case have the same hash.
uint64_t FoldedHash(std::string_view s) {
  uint64_t h = 14695981039346656037ull;
  for (char c : s) h = (h ^ kCp437Case.up[static_cast<unsigned char>(c)]) * 1099511628211ull;
  return h;
}

// The rules ready for a pass over a whole packet. Most records have a sender and a subject of
// a length that no rule has and are passed on those two lengths; the others are looked up by
// the hashes of their sender and subject, so that a record is compared in full only with the
// rules that name what it holds, however many rules there are.
class TwitMatcher {
 public:
  explicit TwitMatcher(const std::vector<TwitRule>& rules) : rules_(rules) {
    for (size_t i = 0; i < rules_.size(); ++i) {
      const TwitRule& r = rules_[i];
      // A rule on both is found by its sender.
      if (r.field != TwitField::kSubject) {
        if (r.from.size() < sizeof from_len_) from_len_[r.from.size()] = true;
        by_from_[FoldedHash(r.from)].push_back(i);
      } else {
        if (r.subject.size() < sizeof subject_len_) subject_len_[r.subject.size()] = true;
        by_subject_[FoldedHash(r.subject)].push_back(i);
      }
    }
  }
  bool Matches(const HeaderTexts& h) const {
    if (Of(from_len_, h.from) && Any(by_from_, h.from, h)) return true;
    const std::string_view subject = SubjectWithoutRe(h.subject);
    return Of(subject_len_, subject) && Any(by_subject_, subject, h);
  }

 private:
  using Index = std::unordered_map<uint64_t, std::vector<size_t>>;
  bool Any(const Index& index, std::string_view text, const HeaderTexts& h) const {
    const auto it = index.find(FoldedHash(text));
    if (it == index.end()) return false;
    for (size_t i : it->second)
      if (RuleMatches(rules_[i], h)) return true;
    return false;
  }
  // Whether a rule has a text of the length of this one (the index records' texts are at most
  // their fields long, as the lengths kept here).
  template <size_t N>
  static bool Of(const bool (&lengths)[N], std::string_view text) {
    return text.size() < N && lengths[text.size()];
  }
  std::vector<TwitRule> rules_;
  Index by_from_, by_subject_;
  bool from_len_[kNameMax + 1] = {};
  bool subject_len_[kSubjectMax + 1] = {};
};

}  // namespace

int MarkTwitsRead(PacketStore& store, const std::vector<TwitRule>& rules) {
  if (rules.empty()) return 0;
  const TwitMatcher matcher(rules);
  const int count = RecordCount(store);
  int matching = 0;
  MessageHeader h;  // of a record whose sender or subject may be UTF-8
  // Read ones too: the count says how many of the packet's messages the rules pass over.
  for (int n = 1; n <= count; ++n) {
    const uint8_t* raw = IndexRecordBytes(store, n);
    if (!raw) continue;
    // The texts as views into the record's bytes; a field in UTF-8 is compared in its code
    // page 437 form, as the screen shows it.
    HeaderTexts texts = ViewHeaderTexts(raw);
    if (HasHighByte(texts.from) || HasHighByte(texts.subject)) {
      DecodeRecordHeader(raw, &h);
      DecodeHeaderFields(&h);
      texts = ViewHeaderTexts(h);
    }
    if (!matcher.Matches(texts)) continue;
    MarkRead(store.marks, n);  // no write for one read already
    ++matching;
  }
  return matching;
}
