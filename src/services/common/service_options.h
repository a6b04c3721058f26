// Command-line and environment settings of a service program: each setting
// has a default, may be given by an environment variable and overridden by
// "--name value" (or "--name=value") on the command line.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace services {

struct OptionSpec {
  std::string name;         // "port" for --port
  std::string envVar;       // "TESSIVO_MAKER_PORT"; empty when none
  std::string defaultValue;
  std::string help;
};

class ServiceOptions {
 public:
  explicit ServiceOptions(std::vector<OptionSpec> specs);
  // false with error set for an unknown option or a missing value; "--help"
  // sets helpRequested.
  bool Parse(int argc, char** argv, std::string& error);
  std::string Get(const std::string& name) const;
  // The port setting as a number 0..65535; false when it is not one.
  bool GetPort(const std::string& name, int& port) const;
  std::string Usage(const std::string& program) const;
  bool helpRequested = false;

 private:
  std::vector<OptionSpec> specs_;
  std::map<std::string, std::string> values_;
};

}  // namespace services
