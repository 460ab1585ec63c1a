#include "os_sysinfo.h"

#include "kyb_init.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <climits>
#include <cstring>

#include <arpa/inet.h>
#include <cpuid.h>
#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netdb.h>
#include <netpacket/packet.h>
#include <unistd.h>

namespace Kyb
{
namespace
{
QByteArray readSmallFile(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.read(4096).trimmed() : QByteArray();
}

// "host:port" from a proxy setting such as http://user:password@host:3128/;
// the user part never leaves this function.
QString proxyHostAndPort(QString setting)
{
  const qsizetype scheme = setting.indexOf(QLatin1String("://"));
  if (scheme >= 0)
    setting.remove(0, scheme + 3);
  setting.truncate(setting.indexOf(u'/') >= 0 ? setting.indexOf(u'/') : setting.size());
  const qsizetype userInfo = setting.lastIndexOf(u'@');
  if (userInfo >= 0)
    setting.remove(0, userInfo + 1);
  return setting;
}

QByteArray firstIPv4Address(const QByteArray& host)
{
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (host.isEmpty() || ::getaddrinfo(host.constData(), nullptr, &hints, &found) != 0 || !found)
    return QByteArray();
  char text[INET_ADDRSTRLEN] = {};
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const bool ok = ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
  ::freeaddrinfo(found);
  return ok ? QByteArray(text) : QByteArray();
}

// The processor's identification registers as text, in the given register order.
QString cpuidText(const std::vector<unsigned>& leaves, const std::vector<int>& order)
{
  QByteArray text;
  for (unsigned leaf : leaves)
  {
    unsigned registers[4] = {};
    if (!__get_cpuid(leaf, &registers[0], &registers[1], &registers[2], &registers[3]))
      return QString();
    for (int index : order)
      text.append(reinterpret_cast<const char*>(&registers[index]), 4);
  }
  return QString::fromLatin1(text.constData(), static_cast<qsizetype>(qstrnlen(text.constData(), text.size())));
}

// Card directories card0, card1, ... in number order; connectors (card0-DP-1) are not cards.
QStringList cardsInOrder(const QDir& drm)
{
  QStringList cards;
  for (const QString& name : drm.entryList({QStringLiteral("card*")}, QDir::Dirs | QDir::System))
  {
    bool isNumber = false;
    name.mid(4).toUInt(&isNumber);
    if (isNumber)
      cards << name;
  }
  std::sort(cards.begin(), cards.end(),
            [](const QString& a, const QString& b) { return a.mid(4).toUInt() < b.mid(4).toUInt(); });
  return cards;
}

// A card shows the desktop when one of its connectors has a display connected.
bool hasConnectedDisplay(const QDir& drm, const QString& card)
{
  for (const QString& connector : drm.entryList({card + "-*"}, QDir::Dirs | QDir::System))
    if (readSmallFile(drm.filePath(connector + "/status")) == "connected")
      return true;
  return false;
}

QString driverName(const QString& device)
{
  return QFileInfo(QFileInfo(device + "/driver").symLinkTarget()).fileName();
}

QString adapterText(const QString& device)
{
  const QString ids = QString::fromLatin1(readSmallFile(device + "/vendor") + ":" + readSmallFile(device + "/device"));
  const QString driver = driverName(device);
  return driver.isEmpty() ? ids : driver + " " + ids;
}

// mount(8) escapes blanks and a few other characters as backslash and three octal digits.
QString unescapeOctal(const QByteArray& text)
{
  QByteArray plain;
  for (qsizetype i = 0; i < text.size(); ++i)
  {
    if (text[i] == '\\' && i + 3 < text.size())
    {
      bool ok = false;
      const int value = text.mid(i + 1, 3).toInt(&ok, 8);
      if (ok && value < 256)
      {
        plain.append(static_cast<char>(value));
        i += 3;
        continue;
      }
    }
    plain.append(text[i]);
  }
  return QFile::decodeName(plain);
}

// udev escapes unsafe characters of labels as \xHH.
QString unescapeHex(const QString& text)
{
  QByteArray plain;
  const QByteArray bytes = QFile::encodeName(text);
  for (qsizetype i = 0; i < bytes.size(); ++i)
  {
    bool ok = false;
    const QByteArray digits = bytes.mid(i + 2, 2);
    const int value = digits.toInt(&ok, 16);
    if (bytes.mid(i, 2) == "\\x" && digits.size() == 2 && ok)
    {
      plain.append(static_cast<char>(value));
      i += 3;
    }
    else
      plain.append(bytes[i]);
  }
  return QString::fromUtf8(plain);
}

// The whole disk of a partition: sdb1 -> sdb, nvme0n1p2 -> nvme0n1, mmcblk0p1 -> mmcblk0.
QString diskOf(QString partition)
{
  while (!partition.isEmpty() && partition.back().isDigit())
    partition.chop(1);
  if (partition.size() > 1 && partition.back() == u'p' && partition.at(partition.size() - 2).isDigit())
    partition.chop(1);
  return partition;
}

QByteArray removableFlag(const QString& blockDevices, const QString& name)
{
  const QString own = blockDevices + "/" + name + "/removable";
  return readSmallFile(QFile::exists(own) ? own : blockDevices + "/" + diskOf(name) + "/removable");
}

QString labelOf(const QString& labels, const QString& deviceName)
{
  for (const QFileInfo& link : QDir(labels).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
    if (QFileInfo(link.symLinkTarget()).fileName() == deviceName)
      return unescapeHex(link.fileName());
  return QString();
}

QString blockDeviceName(const QString& device)
{
  const QString canonical = QFileInfo(device).canonicalFilePath();
  return QFileInfo(canonical.isEmpty() ? device : canonical).fileName();
}
} // namespace

namespace OSDetail
{
bool graphicCardInfo(const SystemFiles& files, unsigned* memoryKiB, unsigned char* accelerationLevel,
                     QString* driverVersion, QString* adapterName)
{
  if (memoryKiB)
    *memoryKiB = 0;
  if (accelerationLevel)
    *accelerationLevel = 0;
  if (driverVersion)
    driverVersion->clear();
  if (adapterName)
    adapterName->clear();
  const QDir drm(files.drm);
  for (const QString& card : cardsInOrder(drm))
  {
    if (!hasConnectedDisplay(drm, card))
      continue;
    const QString device = drm.filePath(card + "/device");
    if (adapterName)
      *adapterName = adapterText(device);
    bool hasMemory = false;
    const unsigned long long bytes = readSmallFile(device + "/mem_info_vram_total").toULongLong(&hasMemory);
    if (!hasMemory)
      continue;
    if (memoryKiB)
      *memoryKiB = static_cast<unsigned>(std::min<unsigned long long>(bytes / 1024, UINT_MAX));
    if (driverVersion)
      *driverVersion = QString::fromLatin1(readSmallFile(files.modules + "/" + driverName(device) + "/version"));
    return true;
  }
  return false;
}

std::vector<OS::Medium> removableMedia(const SystemFiles& files)
{
  std::vector<OS::Medium> media;
  QFile mounts(files.mounts);
  if (!mounts.open(QIODevice::ReadOnly))
    return media;
  for (const QByteArray& line : mounts.readAll().split('\n'))
  {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 2 || !fields[0].startsWith("/dev/"))
      continue;
    const QString device = unescapeOctal(fields[0]);
    const QString name = blockDeviceName(device);
    OS::Medium medium;
    if (name.startsWith(QLatin1String("sr")))
      medium.type = OS::Medium::CDROM;
    else if (name.startsWith(QLatin1String("fd")) || removableFlag(files.blockDevices, name) != "1")
      continue;
    medium.device = device;
    medium.mountPoint = unescapeOctal(fields[1]);
    const QString label = labelOf(files.labels, name);
    medium.displayName = label.isEmpty() ? medium.mountPoint : medium.mountPoint + " (" + label + ")";
    media.push_back(medium);
  }
  return media;
}
} // namespace OSDetail

QString OS::getHostname()
{
  char name[4096] = {};
  if (::gethostname(name, sizeof name - 1) != 0)
    return QString();
  return QString::fromLocal8Bit(name);
}

// The first Ethernet adapter in the system's order (interface index); loopback
// has no Ethernet type and is never taken.
QByteArray OS::getEthernetAddress()
{
  ifaddrs* interfaces = nullptr;
  if (::getifaddrs(&interfaces) != 0)
    return QByteArray();
  QByteArray address;
  for (const ifaddrs* entry = interfaces; entry && address.isEmpty(); entry = entry->ifa_next)
  {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET)
      continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    if (link->sll_hatype == ARPHRD_ETHER && link->sll_halen == 6)
      address = QByteArray(reinterpret_cast<const char*>(link->sll_addr), 6);
  }
  ::freeifaddrs(interfaces);
  return address;
}

// The proxy of the user's environment (http_proxy, else HTTP_PROXY) as
// "a.b.c.d" or "a.b.c.d:port"; empty when none is set or the host does not
// resolve to an IPv4 address.
QByteArray OS::getInternetProxy()
{
  QString setting;
  if (!getEnv(QStringLiteral("http_proxy"), &setting) || setting.isEmpty())
    getEnv(QStringLiteral("HTTP_PROXY"), &setting);
  const QString server = proxyHostAndPort(setting);
  const qsizetype colon = server.indexOf(u':');
  const QByteArray host = server.left(colon >= 0 ? colon : server.size()).toLatin1();
  const QByteArray port = colon >= 0 ? server.mid(colon + 1).toLatin1() : QByteArray();
  const QByteArray address = firstIPv4Address(host);
  if (address.isEmpty() || port.isEmpty())
    return address;
  return address + ":" + port;
}

// A native 64-bit build on a 64-bit system.
OS::Machine_t OS::getMachineType()
{
  return QSysInfo::currentCpuArchitecture().contains(QLatin1String("64")) ? MACHINE_64 : MACHINE_32;
}

QString OS::getOSName()
{
  return "linux-" + QSysInfo::productType() + "-" + QSysInfo::productVersion() +
         (getMachineType() == MACHINE_64 ? "-64" : "-32");
}

QString OS::getCPUVendorName()
{
  return cpuidText({0}, {1, 3, 2});
}

QString OS::getCPUName()
{
  return cpuidText({0x80000002u, 0x80000003u, 0x80000004u}, {0, 1, 2, 3});
}

QString OS::getSoftwareVersionName()
{
  return QString::fromLatin1(KybInit::SOFTWARE_VERSION) + "-" + QString::number(sizeof(void*) * 8) + "-" +
         QString::fromLatin1(KybInit::REVISION) + "-rel";
}

// Only the memory size of the first card that shows the desktop makes a
// result; the acceleration level is not known here and stays 0.
bool OS::getGraphicCardInfo(unsigned* memoryKiB, unsigned char* accelerationLevel, QString* driverVersion,
                            QString* adapterName)
{
  return OSDetail::graphicCardInfo(OSDetail::SystemFiles(), memoryKiB, accelerationLevel, driverVersion, adapterName);
}

void OS::getRemovableMedia(std::vector<Medium>* media)
{
  if (media)
    *media = OSDetail::removableMedia(OSDetail::SystemFiles());
}

} // namespace Kyb
