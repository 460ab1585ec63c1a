#pragma once

#include "ext_bridge_global.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ExtModule
{

class Connection;

// Payload of a channel message: typed values appended one after another, each
// behind a 4-byte tag, all numbers little-endian. Reads check tag and length and
// throw DataError on a mismatch; nothing is ever read beyond the buffer.
class EXTBRIDGE_EXPORT Data
{
public:
  enum DataType_t : uint32_t
  {
    TYPE_RAW = 0,
    TYPE_BOOL = 2,
    TYPE_CHAR,
    TYPE_BYTE,
    TYPE_SHORT,
    TYPE_USHORT,
    TYPE_INT,
    TYPE_UINT,
    TYPE_INT64,
    TYPE_UINT64,
    TYPE_FLOAT,
    TYPE_DOUBLE,
    TYPE_STR,
    TYPE_BOOL_VECTOR,
    TYPE_CHAR_VECTOR,
    TYPE_BYTE_VECTOR,
    TYPE_SHORT_VECTOR,
    TYPE_USHORT_VECTOR,
    TYPE_INT_VECTOR,
    TYPE_UINT_VECTOR,
    TYPE_INT64_VECTOR,
    TYPE_UINT64_VECTOR,
    TYPE_FLOAT_VECTOR,
    TYPE_DOUBLE_VECTOR,
    TYPE_STR_VECTOR,
    TYPE_COUNT // first invalid tag
  };

  void clear();

  void add(const void* data, unsigned int size);
  void get(void* data, unsigned int size);

  void addBool(bool value);
  void addChar(char value);
  void addByte(unsigned char value);
  void addShort(short value);
  void addUShort(unsigned short value);
  void addInt(int value);
  void addUInt(unsigned int value);
  void addInt64(int64_t value);
  void addUInt64(uint64_t value);
  void addFloat(float value);
  void addDouble(double value);
  void addString(const std::string& value);

  bool getBool();
  char getChar();
  unsigned char getByte();
  short getShort();
  unsigned short getUShort();
  int getInt();
  unsigned int getUInt();
  int64_t getInt64();
  uint64_t getUInt64();
  float getFloat();
  double getDouble();
  std::string getString();

  void addBoolVector(const std::vector<bool>& values);
  void addCharVector(const std::vector<char>& values);
  void addByteVector(const std::vector<unsigned char>& values);
  void addShortVector(const std::vector<short>& values);
  void addUShortVector(const std::vector<unsigned short>& values);
  void addIntVector(const std::vector<int>& values);
  void addUIntVector(const std::vector<unsigned int>& values);
  void addInt64Vector(const std::vector<int64_t>& values);
  void addUInt64Vector(const std::vector<uint64_t>& values);
  void addFloatVector(const std::vector<float>& values);
  void addDoubleVector(const std::vector<double>& values);
  void addStringVector(const std::vector<std::string>& values);

  void getBoolVector(std::vector<bool>* values);
  void getCharVector(std::vector<char>* values);
  void getByteVector(std::vector<unsigned char>* values);
  void getShortVector(std::vector<short>* values);
  void getUShortVector(std::vector<unsigned short>* values);
  void getIntVector(std::vector<int>* values);
  void getUIntVector(std::vector<unsigned int>* values);
  void getInt64Vector(std::vector<int64_t>* values);
  void getUInt64Vector(std::vector<uint64_t>* values);
  void getFloatVector(std::vector<float>* values);
  void getDoubleVector(std::vector<double>* values);
  void getStringVector(std::vector<std::string>* values);

  // For the channel classes: tags, untagged bodies and the raw buffer.
  void add(const void* data, unsigned int size, DataType_t type);
  void get(void* data, unsigned int size, DataType_t type);
  void addType(DataType_t type);
  DataType_t getType();
  void checkType(DataType_t expected);
  const unsigned char* getDataPointer() const { return buffer.empty() ? nullptr : buffer.data(); }
  unsigned int getSize() const { return unsigned(buffer.size()); }
  void addInternal(const void* data, unsigned int size);
  void getInternal(void* data, unsigned int size);
  void ignoreInternal(unsigned int size);
  void addStringInternal(const std::string& value);
  void getStringInternal(std::string* value);

private:
  friend class Connection;

  template <typename T>
  void addScalar(DataType_t type, T value);
  template <typename T>
  T getScalar(DataType_t type);
  template <typename T>
  void addVector(DataType_t type, const std::vector<T>& values);
  template <typename T>
  void getVector(DataType_t type, std::vector<T>* values);
  uint32_t getCount(unsigned int minimalElementSize);
  unsigned int unread() const;
  [[noreturn]] void fail(const char* text) const;

  std::vector<unsigned char> buffer;
  uint32_t readPosition = 0;
};

} // namespace ExtModule
