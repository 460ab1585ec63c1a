#include "kyb_base64.h"

#include <gtest/gtest.h>

#include <string>

using Bytes = Kyb::StructVector<unsigned char>;

namespace
{
Bytes bytes(const std::string& text)
{
  Bytes vector;
  for (const char c : text)
    vector.push_back(static_cast<unsigned char>(c));
  return vector;
}

std::string text(const Bytes& vector)
{
  return std::string(vector.begin(), vector.end());
}

std::string encoded(const std::string& input)
{
  Bytes output;
  Kyb::Base64::encode(bytes(input), &output);
  return text(output);
}

std::string decoded(const std::string& input)
{
  Bytes output;
  Kyb::Base64::decode(bytes(input), &output);
  return text(output);
}
} // namespace

TEST(Base64, Encode)
{
  EXPECT_EQ(encoded("abc"), "YWJj");
  EXPECT_EQ(encoded("ab"), "YWI=");
  EXPECT_EQ(encoded("a"), "YQ==");
  EXPECT_EQ(encoded(""), "");
  EXPECT_EQ(encoded("foobar"), "Zm9vYmFy");
  EXPECT_EQ(encoded(std::string("\xfb\xff\x00", 3)), "+/8A");
}

TEST(Base64, DecodeIsLenient)
{
  EXPECT_EQ(decoded("YWI="), "ab");
  EXPECT_EQ(decoded("YQ=="), "a");
  EXPECT_EQ(decoded("YQ"), "a");
  EXPECT_EQ(decoded("YWJj"), "abc");
  EXPECT_EQ(decoded("Zm9vYmFy"), "foobar");
  EXPECT_EQ(decoded("+/8A"), std::string("\xfb\xff\x00", 3));
  EXPECT_EQ(decoded("!!!!"), std::string(1, '\0'));
  EXPECT_EQ(decoded(""), "");
  // Every character keeps its place in a group: a line break shifts the rest.
  EXPECT_EQ(decoded("YW\nJj").size(), 3u);
  EXPECT_NE(decoded("YW\nJj"), "abc");
}

TEST(Base64, RoundTripOfAllBytesAppendsToExistingData)
{
  std::string all;
  for (int repeat = 0; repeat < 3; ++repeat)
    for (int c = 0; c < 256; ++c)
      all += static_cast<char>(c);
  for (std::size_t length = 0; length < 8; ++length)
  {
    const std::string input = all.substr(all.size() - 100 - length);
    Bytes code = bytes("head");
    Kyb::Base64::encode(bytes(input), &code);
    const std::string codeText = text(code);
    EXPECT_EQ(codeText.substr(0, 4), "head");
    EXPECT_EQ((codeText.size() - 4) % 4, 0u);

    Bytes plain = bytes("x");
    Kyb::Base64::decode(bytes(codeText.substr(4)), &plain);
    EXPECT_EQ(text(plain), "x" + input) << length;
  }
}

TEST(CRC16, Xmodem)
{
  EXPECT_EQ(Kyb::CRC16::compute(bytes("123456789")), 0x31C3);
  EXPECT_EQ(Kyb::CRC16::compute(bytes("abc")), 0x9DD6);
  EXPECT_EQ(Kyb::CRC16::compute(Bytes()), 0);
  EXPECT_EQ(Kyb::CRC16::_crc_table[1], 0x1021);
  EXPECT_EQ(Kyb::CRC16::_crc_table[3], 0x3063);
  EXPECT_EQ(Kyb::CRC16::_crc_table[255], 0x1EF0);
}
