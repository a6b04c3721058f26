// The step player: a small script of user actions played against the
// running program through the window system's input, with screenshots.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/display/display.h"
#include "platform/rtl/codepage.h"
#include "platform/win/screen.h"
#include "platform/win/winuser.h"

namespace display {

namespace {

// Strips spaces, tabs and carriage returns at both ends, so CRLF files parse like LF ones. An
// all-blank line becomes empty.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Accepts "x,y" with blanks before either number or the comma and trailing blanks. Anything else
// after y fails, so "10,20 x" is rejected. Values beyond int range are narrowed by the cast.
bool ParsePoint(const std::string& text, int& x, int& y) {
  const char* p = text.c_str();
  char* end = nullptr;
  long a = std::strtol(p, &end, 10);
  if (end == p) return false;
  while (*end == ' ') ++end;
  if (*end != ',') return false;
  p = end + 1;
  long b = std::strtol(p, &end, 10);
  if (end == p || !Trim(end).empty()) return false;
  x = int(a);
  y = int(b);
  return true;
}

// One key name: a letter or digit, or a name of the keyboard.
unsigned KeyCode(const std::string& name) {
  // Names match case-insensitively. A single letter or digit maps to its upper-case character,
  // which the code uses directly as the key code.
  const std::string n = Lower(name);
  if (n.size() == 1 && std::isalnum(static_cast<unsigned char>(n[0])))
    return unsigned(std::toupper(static_cast<unsigned char>(n[0])));
  // "f" followed by 1 to 12 gives VK_F1 onward, so "F5" gives VK_F1+4. "f13" or "fx" falls through
  // to the name table and yields 0.
  if (n.size() >= 2 && n[0] == 'f') {
    char* end = nullptr;
    long k = std::strtol(n.c_str() + 1, &end, 10);
    if (*end == '\0' && k >= 1 && k <= 12) return VK_F1 + unsigned(k - 1);
  }
  static const struct {
    const char* name;
    unsigned vk;
  } names[] = {{"enter", VK_RETURN},   {"return", VK_RETURN}, {"tab", VK_TAB},       {"space", VK_SPACE},
               {"escape", VK_ESCAPE},  {"esc", VK_ESCAPE},    {"backspace", VK_BACK}, {"delete", VK_DELETE},
               {"up", VK_UP},          {"down", VK_DOWN},     {"left", VK_LEFT},     {"right", VK_RIGHT},
               {"home", VK_HOME},      {"end", VK_END},       {"pageup", VK_PRIOR},  {"pagedown", VK_NEXT},
               {"shift", VK_SHIFT},    {"ctrl", VK_CONTROL},  {"control", VK_CONTROL}, {"alt", VK_MENU}};
  for (const auto& k : names)
    if (n == k.name) return k.vk;
  // 0 means unknown; Load turns it into an error for the whole line.
  return 0;
}

}  // namespace

// The step list and position are reset first, but on a failing line the steps parsed before it
// stay loaded. Line numbers count blank and # lines, so error positions match the file. waitUntil_
// and failed_ are not reset.
bool StepScript::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  int number = 0;
  steps_.clear();
  next_ = 0;
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    // The verb is the text before the first space or tab. Without a gap the whole line is the verb
    // and rest is empty.
    const size_t gap = line.find_first_of(" \t");
    Step s;
    s.line = number;
    const std::string verb = Lower(line.substr(0, gap));
    const std::string rest = gap == std::string::npos ? std::string() : Trim(line.substr(gap + 1));
    auto bad = [&](const std::string& why) {
      error = path + ":" + std::to_string(number) + ": " + why;
      return false;
    };
    if (verb == "click" || verb == "double-click" || verb == "right-click") {
      s.kind = verb == "click" ? Step::Click : verb == "double-click" ? Step::DoubleClick : Step::RightClick;
      if (!ParsePoint(rest, s.x, s.y)) return bad("a point x,y is expected");
    } else if (verb == "type") {
      s.kind = Step::Type;
      // The text is the trimmed rest, so its outer blanks are lost. A bare "type" is accepted and
      // types nothing.
      s.text = rtl::Utf8ToWide(rest);
    } else if (verb == "key") {
      s.kind = Step::Key;
      std::string names = rest;
      size_t start = 0;
      // Each '+'-separated part becomes one key, kept in order: "Ctrl+Shift+Tab" gives CONTROL,
      // SHIFT, TAB. An empty part, as in "Ctrl+", has no code and fails the line.
      while (true) {
        size_t plus = names.find('+', start);
        // "Ctrl++" would be odd; a '+' key is not offered.
        unsigned vk = KeyCode(Trim(names.substr(start, plus == std::string::npos ? std::string::npos : plus - start)));
        if (!vk) return bad("unknown key \"" + rest + "\"");
        s.keys.push_back(vk);
        if (plus == std::string::npos) break;
        start = plus + 1;
      }
    } else if (verb == "wait") {
      s.kind = Step::Wait;
      char* end = nullptr;
      unsigned long ms = std::strtoul(rest.c_str(), &end, 10);
      // The empty check is needed because strtoul on empty text gives 0 with end at the
      // terminator, which would otherwise pass as "wait 0".
      if (rest.empty() || *end != '\0') return bad("a time in milliseconds is expected");
      s.ms = unsigned(ms);
    } else if (verb == "shot") {
      s.kind = Step::Shot;
      if (rest.empty()) return bad("a file name is expected");
      s.path = rest;
    } else if (verb == "quit") {
      s.kind = Step::Quit;
    } else {
      return bad("unknown step \"" + verb + "\"");
    }
    steps_.push_back(std::move(s));
  }
  return true;
}

// A failed shot sticks, and every later call returns Failed. While a wait runs, calls return
// Running without taking a step. After the last step every call returns Done.
StepScript::State StepScript::Play(uint64_t nowMs) {
  if (failed_) return State::Failed;
  if (nowMs < waitUntil_) return State::Running;
  if (next_ >= steps_.size()) return State::Done;
  // next_ advances before the step acts, so neither a Quit nor a failed shot is played twice.
  const Step& s = steps_[next_++];
  auto press = [&](int button) {
    win::InjectMouseMove(s.x, s.y);
    win::InjectMouseButton(button, true);
    win::InjectMouseButton(button, false);
  };
  switch (s.kind) {
    case Step::Click: press(0); break;
    case Step::RightClick: press(1); break;
    case Step::DoubleClick:
      press(0);
      press(0);
      break;
    case Step::Type: win::InjectText(s.text); break;
    case Step::Key:
      // Keys go down in listed order and come up in reverse. "Alt+F4" presses Alt, then F4,
      // releases F4, then Alt, so modifiers enclose the key.
      for (unsigned vk : s.keys) win::InjectKey(vk, true);
      for (auto it = s.keys.rbegin(); it != s.keys.rend(); ++it) win::InjectKey(*it, false);
      break;
    // Only a deadline is set. "wait 500" played at 1000 makes calls return Running until nowMs
    // reaches 1500.
    case Step::Wait: waitUntil_ = nowMs + s.ms; break;
    case Step::Shot:
      if (!SaveScreenshot(s.path)) {
        std::fprintf(stderr, "tessivo: line %d: cannot write %s\n", s.line, s.path.c_str());
        failed_ = true;
        return State::Failed;
      }
      break;
    // The step is consumed; ending the program is left to the caller on seeing Quit.
    case Step::Quit: return State::Quit;
  }
  return State::Running;
}

}  // namespace display
