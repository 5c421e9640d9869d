// Hyperlinks: whether a run lies in a HYPERLINK field, the field's target, screen tip and
// location, and the document's read-hyperlink hook.
#include "readers/builder/DVRTFBuilder.h"

#include "platform/PercentEncoding.h"

namespace pennaro {

namespace {

// How much of a field instruction a link is read from: far more than any HYPERLINK instruction
// holds (a target has at most 2,083 characters, a screen tip 255). An instruction grows while it
// is read, and text can come out while it does (a result or a note nested in the instruction):
// each such run would otherwise read the whole instruction so far again.
constexpr std::size_t kLinkInstructionBound = 16384;

std::string Trimmed(const std::string& s) {
  std::size_t begin = 0, end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
  return s.substr(begin, end - begin);
}

bool StartsWithUpper(const std::string& s, const char* prefix) {
  for (std::size_t i = 0; prefix[i]; ++i) {
    if (i >= s.size()) return false;
    char c = s[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    if (c != prefix[i]) return false;
  }
  return true;
}

// From the end, each pair of adjacent backslashes becomes one.
std::string HalveBackslashPairs(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = s.size();
  while (i > 0) {
    if (i >= 2 && s[i - 1] == '\\' && s[i - 2] == '\\') {
      out.push_back('\\');
      i -= 2;
    } else {
      out.push_back(s[--i]);
    }
  }
  return {out.rbegin(), out.rend()};
}

// The argument of a switch whose letter is at text[letter]: after the letter and a space, to the
// closing double quote when it begins with one, else to the next space. end is where it stops.
std::string SwitchArgument(const std::string& text, std::size_t letter, std::size_t& end) {
  std::size_t pos = letter + 2;
  if (pos < text.size() && text[pos] == '"') {
    end = text.find('"', pos + 1);
    if (end == std::string::npos) end = text.size();
    return text.substr(pos + 1, end - pos - 1);
  }
  end = text.find(' ', pos);
  if (end == std::string::npos) end = text.size();
  return text.substr(pos, end - pos);
}

}  // namespace

bool TDVRTFBuilder::InHyperlink() const {
  // Most runs are in no field.
  return !reader_->RTFState().FieldInstruction.empty() && FieldMemo().inHyperlink;
}

const TDVRTFHyperlinkField* TDVRTFBuilder::HyperlinkField() const {
  if (reader_->RTFState().FieldInstruction.empty()) return nullptr;
  const TDVRTFFieldMemo& memo = FieldMemo();
  return memo.isLink ? &memo.field : nullptr;
}

const TDVRTFBuilder::TDVRTFFieldMemo& TDVRTFBuilder::FieldMemo() const {
  const TDVRTFSharedString& instruction = reader_->RTFState().FieldInstruction;
  if (fieldMemo_.version != instruction.Version()) {
    const std::string_view head = std::string_view(instruction.str()).substr(0, kLinkInstructionBound);
    if (head != fieldMemo_.head) {
      fieldMemo_.head.assign(head);
      fieldMemo_.field = TDVRTFHyperlinkField();
      fieldMemo_.isLink = ParseHyperlinkField(head, fieldMemo_.field);
      fieldMemo_.screenTip = fieldMemo_.field.ScreenTip.empty()
                                 ? nullptr
                                 : std::make_shared<const std::string>(fieldMemo_.field.ScreenTip);
      fieldMemo_.inHyperlink = head.find("HYPERLINK") != std::string_view::npos;
    }
    fieldMemo_.tag = 0;
    fieldMemo_.version = instruction.Version();
  }
  return fieldMemo_;
}

bool TDVRTFBuilder::ParseHyperlinkField(std::string_view instruction, TDVRTFHyperlinkField& field) const {
  std::string s = Trimmed(std::string(instruction));
  if (s.empty()) return false;
  if (s[0] == '\\') s.erase(0, 1);
  if (!StartsWithUpper(s, "HYPERLINK")) return false;

  // The first parameter.
  std::size_t start = std::string::npos;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '\\') break;
    if (s[i] != ' ' && s[i - 1] == ' ') {
      start = i;
      break;
    }
  }
  std::string rest = s;
  std::string target;
  if (start != std::string::npos) {
    std::size_t end = s.size();
    if (s[start] == '"') {
      for (std::size_t i = start + 2; i < s.size(); ++i)
        if (s[i] == ' ' && s[i - 1] == '"') {
          end = i;
          break;
        }
    } else {
      const std::size_t space = s.find(' ', start);
      if (space != std::string::npos) end = space;
    }
    target = s.substr(start, end - start);
    if (target.size() > 1 && target.front() == '"' && target.back() == '"') target = target.substr(1, target.size() - 2);
    else if (!target.empty() && target.front() == '"') target.erase(0, 1);
    rest = s.substr(0, start) + s.substr(end);
  }
  field.Extras = Trimmed(rest.size() > 9 ? rest.substr(9) : std::string());
  target = HalveBackslashPairs(target);

  // Switches \o (screen tip) and \l (location); quoted text elsewhere is passed over.
  std::string location;
  bool hasLocation = false;
  const std::string& extras = field.Extras;
  for (std::size_t i = 0; i < extras.size(); ++i) {
    if (extras[i] == '"') {
      i = extras.find('"', i + 1);
      if (i == std::string::npos) break;
      continue;
    }
    if (extras[i] != '\\' || i + 2 >= extras.size() || extras[i + 2] != ' ') continue;
    const char letter = extras[i + 1];
    if (letter != 'o' && letter != 'l') continue;
    std::size_t end = 0;
    std::string argument = SwitchArgument(extras, i + 1, end);
    if (letter == 'o') {
      // Every run of the link repeats its tip: it is kept to the length word processors allow.
      if (argument.size() > kMaxScreenTipLength) argument.resize(kMaxScreenTipLength);
      field.ScreenTip = std::move(argument);
    } else {
      location = std::move(argument);
      hasLocation = true;
    }
    i = end;
  }
  if (hasLocation) target += location.starts_with('#') ? location : "#" + location;
  target = PercentDecodedKeepingLineBreaks(target);
  if (settings_.BasePathLinks && !target.empty() && target[0] != '#' && target.find(':') == std::string::npos &&
      !target.starts_with("//") && !target.starts_with("\\\\"))
    target = basePath_ + target;
  field.Target = std::move(target);
  return true;
}

void TDVRTFBuilder::ReadHyperlink(const TDVRTFHyperlinkField& field, int& styleNo, int& tag, std::string& itemText) {
  if (styleNo == dvikPicture) styleNo = dvikHotPicture;
  // The hook starts from the tag it gave the field's earlier items, so it need not look a long
  // target up again for every run.
  tag = &field == &fieldMemo_.field ? fieldMemo_.tag : 0;
  if (component_.OnReadHyperlink)
    component_.OnReadHyperlink(component_, field.Target, field.Extras, TDVLoadFormat::dvlfRTF, reader_->CodePage(),
                               styleNo, tag, itemText);
  if (&field == &fieldMemo_.field) fieldMemo_.tag = tag;
}

}  // namespace pennaro
