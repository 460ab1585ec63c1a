#pragma once

// Helpers shared by the channel tests: names that no other test uses at the same
// time, and file contents.

#include "ext_module_log.h"
#include "ext_os.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace ChannelTest
{

// A name unique to this test and process, usable in keys and file names.
inline std::string uniqueName(const char* stem)
{
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(stem) + "_" + (test ? test->name() : "x") + "_" + std::to_string(::getpid());
  for (char& c : name)
    if (c == '/')
      c = '_';
  return name;
}

inline std::string readFile(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A log object writing into a file of its own, read back by the test.
class FileLog
{
public:
  explicit FileLog(unsigned int level) : log(level), path(ExtModule::OS::getTempDir() + uniqueName("channel-log"))
  {
    log.setLogFile(path.c_str());
  }
  ~FileLog()
  {
    log.setLogFile(nullptr);
    std::remove(path.c_str());
  }
  bool contains(const std::string& text) const { return readFile(path).find(text) != std::string::npos; }
  // The lines after the header.
  std::string body() const
  {
    const std::string text = readFile(path);
    return text.substr(text.find("\n\n") + 2);
  }

  ExtModule::LogObject log;
  std::string path;
};

} // namespace ChannelTest
