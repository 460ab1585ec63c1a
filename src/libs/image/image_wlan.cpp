// Image files received from the wireless camera: the camera moves the first
// 4096 bytes of the image file to its end and scrambles them with its key.

#include "image_wlan.h"
#include "image.h"

#include "kyb_error.h"
#include "kyb_filename.h"
#include "kyb_os.h"
#include "kyb_translator.h"

#include <QDir>

#include <algorithm>
#include <fstream>
#include <memory>

// The camera's 14-character key, given by the deployment at build time
// (-DKYB_WLAN_KEY='"..."'); the placeholder only keeps builds without it working.
#ifndef KYB_WLAN_KEY
#define KYB_WLAN_KEY "KYB-WLAN-KEY14"
#endif

namespace Kyb
{
namespace
{
constexpr char WLAN_KEY[] = KYB_WLAN_KEY;
static_assert(sizeof WLAN_KEY == 15, "the wireless camera's key has 14 characters");

constexpr std::streamoff BODY_PIECE = 1024;

QString message(const char* text)
{
  return translate("Image_decrypt_err", text);
}

QString decryptedName(const QString& fileName)
{
  return QStringLiteral("%1.decrypt").arg(fileName);
}

// Copies the body, bytes 0 to size - 1 of the input, in pieces of 1024 bytes.
bool copyBody(std::ifstream& in, std::ofstream& out, std::streamoff size)
{
  char piece[BODY_PIECE];
  in.seekg(0);
  while (size > 0 && in && out)
  {
    const std::streamoff count = std::min(size, BODY_PIECE);
    if (!in.read(piece, count))
      return false;
    out.write(piece, count);
    size -= count;
  }
  return in && out;
}

enum class CopyFailure
{
  NONE,
  SIZE,
  READ,
  WRITE
};

// Writes the unscrambled block and then the body to the copy.
CopyFailure writeDecrypted(std::ifstream& in, std::ofstream& out)
{
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < std::streamoff(ImageNS::WLAN_BLOCK_SIZE))
    return CopyFailure::SIZE;
  unsigned char block[ImageNS::WLAN_BLOCK_SIZE];
  in.seekg(size - ImageNS::WLAN_BLOCK_SIZE);
  if (!in.read(reinterpret_cast<char*>(block), ImageNS::WLAN_BLOCK_SIZE))
    return CopyFailure::READ;
  ImageNS::scrambleWLANBlock(block);
  if (!out.write(reinterpret_cast<const char*>(block), ImageNS::WLAN_BLOCK_SIZE))
    return CopyFailure::WRITE;
  if (!copyBody(in, out, size - ImageNS::WLAN_BLOCK_SIZE))
    return out ? CopyFailure::READ : CopyFailure::WRITE;
  out.close();
  return out ? CopyFailure::NONE : CopyFailure::WRITE;
}
} // namespace

void ImageNS::scrambleWLANBlock(unsigned char* block)
{
  // Key byte 14 is the key's terminating zero: every fifteenth byte stays as it is.
  for (unsigned i = 0; i < WLAN_BLOCK_SIZE; ++i)
    block[i] ^= static_cast<unsigned char>(WLAN_KEY[i % sizeof WLAN_KEY]);
}

bool Image::isEncryptedWLANImage(const QString& fileName, QString* decryptedFileName, ErrorLog* log)
{
  const QString copyName = decryptedName(fileName);
  std::ifstream in;
  OS::openStdStream(in, fileName, OS::READ_BINARY);
  if (!in)
  {
    *log << message("can not read file '%1'").arg(QDir::toNativeSeparators(fileName)) << END_LOG;
    return false;
  }
  std::ofstream out;
  OS::openStdStream(out, copyName, OS::WRITE_BINARY);
  if (!out)
  {
    *log << message("can not write file '%1'").arg(QDir::toNativeSeparators(copyName)) << END_LOG;
    return false;
  }

  const CopyFailure failure = writeDecrypted(in, out);
  in.close();
  out.close();
  if (failure != CopyFailure::NONE)
  {
    if (failure == CopyFailure::WRITE)
      *log << message("can not write file '%1'").arg(QDir::toNativeSeparators(copyName));
    else
      *log << message(failure == CopyFailure::SIZE ? "invalid file size" : "error read file");
    ErrorLog removeLog;
    if (!removeDecryptedWLANImage(copyName, &removeLog))
      *log << QStringLiteral(" ") << removeLog.getLog();
    *log << END_LOG;
    return false;
  }

  FileType fileType;
  if (getFileType(copyName, &fileType))
  {
    *decryptedFileName = copyName;
    return true;
  }
  removeDecryptedWLANImage(copyName, log);
  return false;
}

bool Image::renameDecryptedWLANImage(const QString& fileName, const QString& decryptedFileName, ErrorLog* log)
{
  const std::unique_ptr<Image> header(loadImageHeader(decryptedFileName, log, -1, -1));
  if (!header)
  {
    removeDecryptedWLANImage(decryptedFileName, log);
    return false;
  }
  // One atomic rename replaces the received file: it is never lost, even when the rename fails.
  if (!OS::rename(decryptedFileName, fileName))
  {
    *log << message("can not rename file '%1' in '%2'").arg(decryptedFileName, fileName) << END_LOG;
    return false;
  }
  return true;
}

bool Image::removeDecryptedWLANImage(const QString& decryptedFileName, ErrorLog* log)
{
  if (!Filename::Name(decryptedFileName).exists() || OS::unlink(decryptedFileName))
    return true;
  *log << message("can not unlink file '%1'").arg(QDir::toNativeSeparators(decryptedFileName)) << END_LOG;
  return false;
}

} // namespace Kyb
