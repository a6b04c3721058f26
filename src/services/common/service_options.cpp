/*
 * Fills each setting from its default, then from a non-empty environment variable. Parse then
 * overwrites settings from the command line, and Get, GetPort and Usage read the result.
 */
#include "services/common/service_options.h"

#include <cstdlib>
#include <sstream>

namespace services {

ServiceOptions::ServiceOptions(std::vector<OptionSpec> specs) : specs_(std::move(specs)) {
  for (const auto& s : specs_) {
    std::string v = s.defaultValue;
    if (!s.envVar.empty())
      if (const char* e = std::getenv(s.envVar.c_str()); e && *e) v = e;
    values_[s.name] = v;
  }
}

bool ServiceOptions::Parse(int argc, char** argv, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      helpRequested = true;
      // Parsing continues after --help, so later arguments are still checked.
      continue;
    }
    if (a.rfind("--", 0) != 0) {
      error = "unexpected argument: " + a;
      return false;
    }
    std::string name = a.substr(2), value;
    bool hasValue = false;
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasValue = true;
    }
    // values_ holds only the declared names, so this rejects anything not in the specs.
    if (!values_.count(name)) {
      error = "unknown option: --" + name;
      return false;
    }
    if (!hasValue) {
      if (i + 1 >= argc) {
        error = "option --" + name + " needs a value";
        return false;
      }
      // The next argument is taken as the value even when it begins with "--"; a repeated option
      // keeps its last value.
      value = argv[++i];
    }
    values_[name] = value;
  }
  return true;
}

std::string ServiceOptions::Get(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? std::string() : it->second;
}

bool ServiceOptions::GetPort(const std::string& name, int& port) const {
  std::string v = Get(name);
  // Allowing at most five digits keeps n within int; leading zeros pass, so "00080" gives 80.
  if (v.empty() || v.size() > 5) return false;
  int n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n > 65535) return false;
  port = n;
  return true;
}

std::string ServiceOptions::Usage(const std::string& program) const {
  std::ostringstream o;
  o << "usage: " << program << " [options]\n";
  for (const auto& s : specs_) {
    o << "  --" << s.name << " VALUE   " << s.help;
    if (!s.defaultValue.empty()) o << " (default " << s.defaultValue << ")";
    if (!s.envVar.empty()) o << "; environment " << s.envVar;
    o << "\n";
  }
  return o.str();
}

}  // namespace services
