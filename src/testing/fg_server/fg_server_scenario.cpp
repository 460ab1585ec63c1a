#include "fg_server_scenario.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace FGStandIn
{
namespace
{
bool toInt(const std::string& text, long long* value)
{
  if (text.empty())
    return false;
  char* end = nullptr;
  *value = std::strtoll(text.c_str(), &end, 0);
  return *end == '\0';
}

bool appendHex(const std::string& text, std::vector<char>* bytes)
{
  if (text.size() % 2 != 0)
    return false;
  for (std::size_t i = 0; i < text.size(); i += 2)
  {
    long long value;
    if (!toInt("0x" + text.substr(i, 2), &value))
      return false;
    bytes->push_back(static_cast<char>(value));
  }
  return true;
}

bool readPayload(std::istringstream& words, Push* push)
{
  std::string word;
  while (words >> word)
  {
    if (word == "noack")
      push->expectAck = false;
    else if (!appendHex(word, &push->payload))
      return false;
  }
  return true;
}

bool readHexTail(std::istringstream& words, std::vector<char>* bytes)
{
  std::string word;
  while (words >> word)
    if (!appendHex(word, bytes))
      return false;
  return true;
}

bool readInts(std::istringstream& words, std::initializer_list<int*> values)
{
  for (int* value : values)
  {
    std::string word;
    long long number;
    if (!(words >> word) || !toInt(word, &number))
      return false;
    *value = static_cast<int>(number);
  }
  return true;
}
} // namespace

void Answer::merge(const Answer& other)
{
  if (other.hasStatus)
  {
    hasStatus = true;
    status = other.status;
  }
  if (other.hasCode)
  {
    hasCode = true;
    code = other.code;
  }
  if (other.hasRecord)
  {
    hasRecord = true;
    record = other.record;
  }
  if (other.hasTexture)
  {
    hasTexture = true;
    textureX = other.textureX;
    textureY = other.textureY;
  }
  closeAfterHeader |= other.closeAfterHeader;
  neverReply |= other.neverReply;
  exitWithoutReply |= other.exitWithoutReply;
  pushes.insert(pushes.end(), other.pushes.begin(), other.pushes.end());
}

bool Scenario::load(const std::string& path, std::string* error)
{
  std::ifstream file(path);
  if (!file)
  {
    *error = "cannot read scenario " + path;
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return parse(text.str(), error);
}

bool Scenario::parse(const std::string& text, std::string* error)
{
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number)
  {
    line = line.substr(0, line.find('#'));
    if (line.find_first_not_of(" \t\r") == std::string::npos)
      continue;
    if (!parseLine(line, error))
    {
      *error = "scenario line " + std::to_string(number) + ": " + *error;
      return false;
    }
  }
  return true;
}

bool Scenario::parseLine(const std::string& line, std::string* error)
{
  std::istringstream words(line);
  int function = 0;
  if (!readInts(words, {&function}))
  {
    *error = "function number expected";
    return false;
  }
  std::string word;
  words >> word;
  unsigned int call = 0;
  if (!word.empty() && word[0] == '@')
  {
    long long number;
    if (!toInt(word.substr(1), &number) || number < 1)
    {
      *error = "bad call number " + word;
      return false;
    }
    call = static_cast<unsigned int>(number);
    words >> word;
  }
  Answer& answer = m_answers[{function, call}];
  bool ok = true;
  if (word == "status")
  {
    answer.hasStatus = ok = readInts(words, {&answer.status});
  }
  else if (word == "code")
  {
    answer.hasCode = ok = readInts(words, {&answer.code});
  }
  else if (word == "record")
  {
    answer.hasRecord = true;
    answer.record.clear();
    ok = readHexTail(words, &answer.record);
  }
  else if (word == "close")
  {
    answer.closeAfterHeader = true;
  }
  else if (word == "hang")
  {
    answer.neverReply = true;
  }
  else if (word == "exit")
  {
    answer.exitWithoutReply = true;
  }
  else if (word == "texture")
  {
    answer.hasTexture = ok = static_cast<bool>(words >> answer.textureX >> answer.textureY);
  }
  else if (word == "video" || word == "thread")
  {
    Push push;
    push.channel = word == "video" ? Push::VIDEO : Push::THREAD;
    ok = readInts(words, {&push.code, &push.value}) && readPayload(words, &push);
    if (push.channel == Push::VIDEO && push.code == 'U')
      push.expectAck = false;
    answer.pushes.push_back(push);
  }
  else
  {
    *error = "unknown action '" + word + "'";
    return false;
  }
  if (!ok)
    *error = "bad arguments of '" + word + "'";
  return ok;
}

Answer Scenario::answerFor(int function, unsigned int call) const
{
  Answer answer;
  for (unsigned int key : {0u, call})
  {
    const auto found = m_answers.find({function, key});
    if (found != m_answers.end())
      answer.merge(found->second);
  }
  return answer;
}

} // namespace FGStandIn
