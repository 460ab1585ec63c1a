// Feeds arbitrary bytes to the text file parser through every reader.
#include "kyb_file_parse.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!stream)
    return 0;
  {
    Kyb::FileParse::File file(stream);
    file.getNumberOfLines();
    int value = 0;
    double real = 0;
    QString text;
    for (int step = 0;; ++step)
    {
      try
      {
        switch (step % 6)
        {
        case 0:
          file.getInt("", value);
          file.nextDouble(real);
          break;
        case 1:
          file.getString("", text);
          file.nextStringValue("n", text);
          break;
        case 2:
          file.getDouble("K", real);
          break;
        case 3:
          file.getStringLine("", text);
          break;
        case 4:
          text = file.getStringFromBlankLine();
          break;
        default:
          file.getLine("");
          file.skipChars(3);
          file.nextString(text);
          break;
        }
      }
      catch (const Kyb::FileParse::EndOfFile&)
      {
        if (step % 6 == 4 || std::feof(stream))
          break;
      }
      catch (const Kyb::FileParse::Error&)
      {}
    }
  }
  std::fclose(stream);
  return 0;
}
