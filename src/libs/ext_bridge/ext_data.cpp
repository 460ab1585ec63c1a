#include "ext_data.h"

#include "ext_module_error.h"
#include "ext_module_log.h"

#include <cstring>
#include <limits>
#include <stdexcept>

// The wire is little-endian; so is every machine this library is built for.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the payload encoding assumes a little-endian host");

namespace ExtModule
{

namespace
{

constexpr const char* INCOMPATIBLE = "incompatible data operation";

// Counts and lengths travel as uint32: larger items cannot be encoded.
uint32_t checkedCount(size_t count)
{
  if (count > std::numeric_limits<uint32_t>::max())
    throw std::length_error("payload item exceeds 2^32 - 1 elements");
  return uint32_t(count);
}

} // namespace

void Data::fail(const char* text) const
{
  the_log_object.log(1, text);
  throw DataError();
}

unsigned int Data::unread() const
{
  return readPosition < buffer.size() ? unsigned(buffer.size() - readPosition) : 0u;
}

void Data::clear()
{
  buffer.clear();
  readPosition = 0;
}

void Data::addInternal(const void* data, unsigned int size)
{
  if (size == 0)
    return;
  if (size > std::numeric_limits<uint32_t>::max() - buffer.size())
    throw std::length_error("payload exceeds 2^32 - 1 bytes");
  const auto* bytes = static_cast<const unsigned char*>(data);
  buffer.insert(buffer.end(), bytes, bytes + size);
}

void Data::getInternal(void* data, unsigned int size)
{
  if (size == 0)
    return;
  if (size > unread())
    fail(INCOMPATIBLE);
  std::memcpy(data, buffer.data() + readPosition, size);
  readPosition += size;
}

void Data::ignoreInternal(unsigned int size)
{
  if (size > unread())
    fail(INCOMPATIBLE);
  readPosition += size;
}

void Data::addType(DataType_t type)
{
  const uint32_t tag = type;
  addInternal(&tag, sizeof tag);
}

Data::DataType_t Data::getType()
{
  uint32_t tag = 0;
  getInternal(&tag, sizeof tag);
  if (tag >= TYPE_COUNT)
    fail("invalid data type");
  return DataType_t(tag);
}

void Data::checkType(DataType_t expected)
{
  if (getType() != expected)
    fail(INCOMPATIBLE);
}

void Data::add(const void* data, unsigned int size, DataType_t type)
{
  addType(type);
  if (type == TYPE_RAW)
    addInternal(&size, sizeof size);
  addInternal(data, size);
}

void Data::get(void* data, unsigned int size, DataType_t type)
{
  checkType(type);
  if (type == TYPE_RAW)
  {
    uint32_t stored = 0;
    getInternal(&stored, sizeof stored);
    if (stored != size)
      fail(INCOMPATIBLE);
  }
  getInternal(data, size);
}

void Data::add(const void* data, unsigned int size)
{
  add(data, size, TYPE_RAW);
}

void Data::get(void* data, unsigned int size)
{
  get(data, size, TYPE_RAW);
}

void Data::addStringInternal(const std::string& value)
{
  const uint32_t length = checkedCount(value.size());
  addInternal(&length, sizeof length);
  addInternal(value.data(), length);
}

void Data::getStringInternal(std::string* value)
{
  uint32_t length = 0;
  getInternal(&length, sizeof length);
  if (length > unread())
    fail(INCOMPATIBLE);
  value->assign(reinterpret_cast<const char*>(buffer.data()) + readPosition, length);
  readPosition += length;
}

template <typename T>
void Data::addScalar(DataType_t type, T value)
{
  add(&value, sizeof value, type);
}

template <typename T>
T Data::getScalar(DataType_t type)
{
  T value{};
  get(&value, sizeof value, type);
  return value;
}

// A stored count is believed only when that many elements of the smallest
// encoded size can still follow: a forged count must not allocate gigabytes.
uint32_t Data::getCount(unsigned int minimalElementSize)
{
  uint32_t count = 0;
  getInternal(&count, sizeof count);
  if (uint64_t(count) * minimalElementSize > unread())
    fail(INCOMPATIBLE);
  return count;
}

template <typename T>
void Data::addVector(DataType_t type, const std::vector<T>& values)
{
  addType(type);
  const uint32_t count = checkedCount(values.size());
  addInternal(&count, sizeof count);
  if (count > std::numeric_limits<uint32_t>::max() / sizeof(T))
    throw std::length_error("payload exceeds 2^32 - 1 bytes");
  addInternal(values.data(), unsigned(count * sizeof(T)));
}

template <typename T>
void Data::getVector(DataType_t type, std::vector<T>* values)
{
  checkType(type);
  const uint32_t count = getCount(sizeof(T));
  values->resize(count);
  getInternal(values->data(), unsigned(count * sizeof(T)));
}

void Data::addBool(bool value)
{
  addScalar<unsigned char>(TYPE_BOOL, value ? 1 : 0);
}
void Data::addChar(char value)
{
  addScalar(TYPE_CHAR, value);
}
void Data::addByte(unsigned char value)
{
  addScalar(TYPE_BYTE, value);
}
void Data::addShort(short value)
{
  addScalar(TYPE_SHORT, value);
}
void Data::addUShort(unsigned short value)
{
  addScalar(TYPE_USHORT, value);
}
void Data::addInt(int value)
{
  addScalar(TYPE_INT, value);
}
void Data::addUInt(unsigned int value)
{
  addScalar(TYPE_UINT, value);
}
void Data::addInt64(int64_t value)
{
  addScalar(TYPE_INT64, value);
}
void Data::addUInt64(uint64_t value)
{
  addScalar(TYPE_UINT64, value);
}
void Data::addFloat(float value)
{
  addScalar(TYPE_FLOAT, value);
}
void Data::addDouble(double value)
{
  addScalar(TYPE_DOUBLE, value);
}

void Data::addString(const std::string& value)
{
  addType(TYPE_STR);
  addStringInternal(value);
}

bool Data::getBool()
{
  return getScalar<unsigned char>(TYPE_BOOL) != 0;
}
char Data::getChar()
{
  return getScalar<char>(TYPE_CHAR);
}
unsigned char Data::getByte()
{
  return getScalar<unsigned char>(TYPE_BYTE);
}
short Data::getShort()
{
  return getScalar<short>(TYPE_SHORT);
}
unsigned short Data::getUShort()
{
  return getScalar<unsigned short>(TYPE_USHORT);
}
int Data::getInt()
{
  return getScalar<int>(TYPE_INT);
}
unsigned int Data::getUInt()
{
  return getScalar<unsigned int>(TYPE_UINT);
}
int64_t Data::getInt64()
{
  return getScalar<int64_t>(TYPE_INT64);
}
uint64_t Data::getUInt64()
{
  return getScalar<uint64_t>(TYPE_UINT64);
}
float Data::getFloat()
{
  return getScalar<float>(TYPE_FLOAT);
}
double Data::getDouble()
{
  return getScalar<double>(TYPE_DOUBLE);
}

std::string Data::getString()
{
  checkType(TYPE_STR);
  std::string value;
  getStringInternal(&value);
  return value;
}

void Data::addBoolVector(const std::vector<bool>& values)
{
  addType(TYPE_BOOL_VECTOR);
  const uint32_t count = checkedCount(values.size());
  addInternal(&count, sizeof count);
  std::vector<unsigned char> bytes(values.begin(), values.end());
  addInternal(bytes.data(), count);
}

void Data::getBoolVector(std::vector<bool>* values)
{
  checkType(TYPE_BOOL_VECTOR);
  const uint32_t count = getCount(1);
  const unsigned char* bytes = buffer.data() + readPosition;
  values->assign(count, false);
  for (uint32_t i = 0; i < count; ++i)
    (*values)[i] = bytes[i] != 0;
  readPosition += count;
}

void Data::addCharVector(const std::vector<char>& values)
{
  addVector(TYPE_CHAR_VECTOR, values);
}
void Data::addByteVector(const std::vector<unsigned char>& values)
{
  addVector(TYPE_BYTE_VECTOR, values);
}
void Data::addShortVector(const std::vector<short>& values)
{
  addVector(TYPE_SHORT_VECTOR, values);
}
void Data::addUShortVector(const std::vector<unsigned short>& values)
{
  addVector(TYPE_USHORT_VECTOR, values);
}
void Data::addIntVector(const std::vector<int>& values)
{
  addVector(TYPE_INT_VECTOR, values);
}
void Data::addUIntVector(const std::vector<unsigned int>& values)
{
  addVector(TYPE_UINT_VECTOR, values);
}
void Data::addInt64Vector(const std::vector<int64_t>& values)
{
  addVector(TYPE_INT64_VECTOR, values);
}
void Data::addUInt64Vector(const std::vector<uint64_t>& values)
{
  addVector(TYPE_UINT64_VECTOR, values);
}
void Data::addFloatVector(const std::vector<float>& values)
{
  addVector(TYPE_FLOAT_VECTOR, values);
}
void Data::addDoubleVector(const std::vector<double>& values)
{
  addVector(TYPE_DOUBLE_VECTOR, values);
}

void Data::getCharVector(std::vector<char>* values)
{
  getVector(TYPE_CHAR_VECTOR, values);
}
void Data::getByteVector(std::vector<unsigned char>* values)
{
  getVector(TYPE_BYTE_VECTOR, values);
}
void Data::getShortVector(std::vector<short>* values)
{
  getVector(TYPE_SHORT_VECTOR, values);
}
void Data::getUShortVector(std::vector<unsigned short>* values)
{
  getVector(TYPE_USHORT_VECTOR, values);
}
void Data::getIntVector(std::vector<int>* values)
{
  getVector(TYPE_INT_VECTOR, values);
}
void Data::getUIntVector(std::vector<unsigned int>* values)
{
  getVector(TYPE_UINT_VECTOR, values);
}
void Data::getInt64Vector(std::vector<int64_t>* values)
{
  getVector(TYPE_INT64_VECTOR, values);
}
void Data::getUInt64Vector(std::vector<uint64_t>* values)
{
  getVector(TYPE_UINT64_VECTOR, values);
}
void Data::getFloatVector(std::vector<float>* values)
{
  getVector(TYPE_FLOAT_VECTOR, values);
}
void Data::getDoubleVector(std::vector<double>* values)
{
  getVector(TYPE_DOUBLE_VECTOR, values);
}

void Data::addStringVector(const std::vector<std::string>& values)
{
  addType(TYPE_STR_VECTOR);
  const uint32_t count = checkedCount(values.size());
  addInternal(&count, sizeof count);
  for (const std::string& value : values)
    addStringInternal(value);
}

void Data::getStringVector(std::vector<std::string>* values)
{
  checkType(TYPE_STR_VECTOR);
  const uint32_t count = getCount(sizeof(uint32_t));
  values->assign(count, std::string());
  for (std::string& value : *values)
    getStringInternal(&value);
}

} // namespace ExtModule
