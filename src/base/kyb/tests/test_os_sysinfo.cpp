#include "os_sysinfo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

using Kyb::OS;
using Kyb::OSDetail::SystemFiles;

namespace
{
// A small tree in the layout of sysfs, /proc/self/mounts and /dev/disk/by-label.
class OSSystemFiles : public ::testing::Test
{
protected:
  OSSystemFiles()
  {
    m_files.drm = path("drm");
    m_files.modules = path("module");
    m_files.blockDevices = path("block");
    m_files.mounts = path("mounts");
    m_files.labels = path("by-label");
  }

  QString path(const QString& name) const { return m_root.path() + "/" + name; }

  void write(const QString& name, const QByteArray& content) const
  {
    QDir().mkpath(QFileInfo(path(name)).path());
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  void link(const QString& target, const QString& name) const
  {
    QDir().mkpath(QFileInfo(path(name)).path());
    ASSERT_TRUE(QFile::link(target, path(name)));
  }

  void card(const QString& name, const QByteArray& status, const QByteArray& vram, const QString& driver) const
  {
    write("drm/" + name + "-DP-1/status", status + "\n");
    write("drm/" + name + "/device/vendor", "0x1002\n");
    write("drm/" + name + "/device/device", "0x73bf\n");
    if (!vram.isEmpty())
      write("drm/" + name + "/device/mem_info_vram_total", vram + "\n");
    link("../../../bus/pci/drivers/" + driver, "drm/" + name + "/device/driver");
  }

  QTemporaryDir m_root;
  SystemFiles m_files;
};

TEST_F(OSSystemFiles, theFirstCardThatShowsTheDesktopAndKnowsItsMemoryWins)
{
  card("card0", "disconnected", "1073741824", "radeon");
  card("card1", "connected", "", "i915");
  card("card2", "connected", "8589934592", "amdgpu");
  card("card10", "connected", "17179869184", "amdgpu");
  write("module/amdgpu/version", "5.0.1\n");

  unsigned memory = 1;
  unsigned char level = 9;
  QString version = "stale";
  QString adapter = "stale";
  EXPECT_TRUE(Kyb::OSDetail::graphicCardInfo(m_files, &memory, &level, &version, &adapter));
  EXPECT_EQ(memory, 8388608u);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(version, "5.0.1");
  EXPECT_EQ(adapter, "amdgpu 0x1002:0x73bf");
  EXPECT_TRUE(Kyb::OSDetail::graphicCardInfo(m_files, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(OSSystemFiles, noCardWithAMemorySizeGivesFalseAndClearedOutputs)
{
  card("card0", "connected", "", "nouveau");
  unsigned memory = 1;
  unsigned char level = 9;
  QString version = "stale";
  QString adapter;
  EXPECT_FALSE(Kyb::OSDetail::graphicCardInfo(m_files, &memory, &level, &version, &adapter));
  EXPECT_EQ(memory, 0u);
  EXPECT_EQ(level, 0);
  EXPECT_TRUE(version.isEmpty());
  EXPECT_EQ(adapter, "nouveau 0x1002:0x73bf");

  m_files.drm = path("missing");
  EXPECT_FALSE(Kyb::OSDetail::graphicCardInfo(m_files, &memory, &level, &version, &adapter));
  EXPECT_TRUE(adapter.isEmpty());
}

TEST_F(OSSystemFiles, removableMediaAreOpticalAndRemovableDrivesInMountOrder)
{
  write("mounts", "/dev/sda2 / ext4 rw 0 0\n"
                  "proc /proc proc rw 0 0\n"
                  "/dev/sdb1 /media/user/USB\\040STICK vfat rw 0 0\n"
                  "/dev/fd0 /mnt/floppy vfat rw 0 0\n"
                  "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
                  "/dev/mmcblk0p1 /media/card vfat rw 0 0\n"
                  "/dev/loop3 /snap/x squashfs ro 0 0\n");
  write("block/sda/removable", "0\n");
  write("block/sdb/removable", "1\n");
  write("block/fd0/removable", "1\n");
  write("block/sr0/removable", "1\n");
  write("block/mmcblk0/removable", "1\n");
  write("block/loop3/removable", "0\n");
  link("../../sdb1", "by-label/MY\\x20DISK");
  link("../../sda2", "by-label/root");

  const std::vector<OS::Medium> media = Kyb::OSDetail::removableMedia(m_files);
  const std::vector<OS::Medium> expected{
      {OS::Medium::REMOVABLE, "/dev/sdb1", "/media/user/USB STICK", "/media/user/USB STICK (MY DISK)"},
      {OS::Medium::CDROM, "/dev/sr0", "/media/cdrom", "/media/cdrom"},
      {OS::Medium::REMOVABLE, "/dev/mmcblk0p1", "/media/card", "/media/card"}};
  EXPECT_EQ(media, expected);

  m_files.mounts = path("missing");
  EXPECT_TRUE(Kyb::OSDetail::removableMedia(m_files).empty());
}

TEST(OSMedium, equalityComparesAllFields)
{
  const OS::Medium medium{OS::Medium::CDROM, "/dev/sr0", "/media/cd", "/media/cd (DISC)"};
  OS::Medium copy = medium;
  EXPECT_EQ(copy, medium);
  copy.type = OS::Medium::REMOVABLE;
  EXPECT_NE(copy, medium);
  copy = medium;
  copy.displayName = "/media/cd";
  EXPECT_NE(copy, medium);
  EXPECT_EQ(OS::Medium(), OS::Medium());
}

TEST(OSRemovableMedia, fillsTheGivenVectorAfresh)
{
  std::vector<OS::Medium> media(3);
  OS::getRemovableMedia(&media);
  for (const OS::Medium& medium : media)
    EXPECT_FALSE(medium.device.isEmpty());
  OS::getRemovableMedia(nullptr);
}

// The proxy variables are restored after each case.
class OSProxy : public ::testing::Test
{
protected:
  void SetUp() override
  {
    for (Saved& saved : m_saved)
      saved.wasSet = OS::getEnv(saved.name, &saved.value);
  }

  void TearDown() override
  {
    for (const Saved& saved : m_saved)
      OS::setEnv(saved.name, saved.wasSet ? saved.value : QString());
  }

  static void use(const QString& lower, const QString& upper)
  {
    OS::setEnv("http_proxy", lower);
    OS::setEnv("HTTP_PROXY", upper);
  }

  struct Saved
  {
    QString name;
    QString value;
    bool wasSet = false;
  };
  Saved m_saved[2] = {{"http_proxy", {}, false}, {"HTTP_PROXY", {}, false}};
};

TEST_F(OSProxy, resolvedAddressWithPortAndNeverTheUser)
{
  struct Case
  {
    const char* setting;
    const char* expected;
  };
  for (const Case& c :
       {Case{"http://user:secret@127.0.0.1:3128/", "127.0.0.1:3128"}, Case{"user:secret@10.1.2.3:99", "10.1.2.3:99"},
        Case{"127.0.0.1", "127.0.0.1"}, Case{"http://192.168.0.7:8080", "192.168.0.7:8080"},
        Case{"http://[::1]:3128/", ""}, Case{"", ""}})
  {
    use(c.setting, "");
    EXPECT_EQ(OS::getInternetProxy(), QByteArray(c.expected)) << c.setting;
  }
}

TEST_F(OSProxy, theUpperCaseVariableServesWhenTheLowerIsUnset)
{
  use("", "http://10.0.0.1:81");
  EXPECT_EQ(OS::getInternetProxy(), "10.0.0.1:81");
  use("http://10.0.0.2:82", "http://10.0.0.1:81");
  EXPECT_EQ(OS::getInternetProxy(), "10.0.0.2:82");
}

TEST(OSMachine, namesOfThisMachine)
{
  EXPECT_EQ(OS::getHostname(), QSysInfo::machineHostName());
  const QByteArray mac = OS::getEthernetAddress();
  EXPECT_TRUE(mac.isEmpty() || mac.size() == 6);
  EXPECT_EQ(OS::getMachineType(), OS::MACHINE_64);
  EXPECT_TRUE(OS::getOSName().startsWith("linux-" + QSysInfo::productType() + "-"));
  EXPECT_TRUE(OS::getOSName().endsWith("-64"));
  EXPECT_EQ(OS::getSoftwareVersionName(), "6.2.0-6-64-28774-rel");
}

TEST(OSMachine, processorNamesAgreeWithTheKernel)
{
  QFile cpuinfo("/proc/cpuinfo");
  ASSERT_TRUE(cpuinfo.open(QIODevice::ReadOnly | QIODevice::Text));
  QString vendor;
  QString model;
  for (const QByteArray& line : cpuinfo.readAll().split('\n'))
  {
    const qsizetype colon = line.indexOf(':');
    const QByteArray key = line.left(colon).trimmed();
    if (key == "vendor_id" && vendor.isEmpty())
      vendor = QString::fromLatin1(line.mid(colon + 1).trimmed());
    if (key == "model name" && model.isEmpty())
      model = QString::fromLatin1(line.mid(colon + 1).trimmed());
  }
  EXPECT_EQ(OS::getCPUVendorName().size(), 12);
  if (!vendor.isEmpty())
  {
    EXPECT_EQ(OS::getCPUVendorName(), vendor);
  }
  if (!model.isEmpty())
  {
    EXPECT_EQ(OS::getCPUName().simplified(), model.simplified());
  }
}
} // namespace
