#include "kyb_sys_info.h"

#include "kyb_zipped_tar.h"
#include "test_startup_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Kyb::SysInfo;
using KybTest::ChildChecks;
using KybTest::writeFile;

namespace
{
QString readText(const QString& path)
{
  return QString::fromUtf8(KybTest::readFile(path));
}

QStringList namesOf(const std::vector<SysInfo::Entry>& entries)
{
  QStringList names;
  for (const SysInfo::Entry& entry : entries)
    names << entry.name;
  return names;
}

// A file created long ago, to stand for an old log through a link.
const QString OLD_FILE = QStringLiteral("/usr/lib/os-release");

bool oldFileAvailable()
{
  const QFileInfo info(OLD_FILE);
  const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
  return info.exists() && created.daysTo(QDateTime::currentDateTime()) > 8;
}
} // namespace

TEST(SysInfo, SecretsAreRedacted)
{
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"DB_PASSWORD", "hunter2", "<redacted>"},
      {"api_token", "abc", "<redacted>"},
      {"ClientSecret", "abc", "<redacted>"},
      {"SSH_KEY_FILE", "/home/u/.ssh/id", "<redacted>"},
      {"GIT_CREDENTIALS", "x", "<redacted>"},
      {"http_proxy", "http://user:pw@proxy:8080/", "http://<redacted>@proxy:8080/"},
      {"Repos", "see https://a@b.org and ftp://c:d@e", "see https://<redacted>@b.org and ftp://<redacted>@e"},
      {"HOME", "/home/user", "/home/user"},
      {"MAIL", "user@example.org", "user@example.org"},
      {"PASSWORD_HINT", "", ""},
  };
  for (const auto& [name, value, expected] : cases)
    EXPECT_EQ(SysInfo::redactValue(QString::fromLatin1(name), QString::fromLatin1(value)),
              QString::fromLatin1(expected))
        << name;
}

TEST(SysInfo, NoSystemInformationTool)
{
  std::vector<QString> arguments = {QStringLiteral("kept")};
  EXPECT_FALSE(SysInfo::getMsInfoCmdLine(QStringLiteral("/tmp/report.txt"), arguments));
  EXPECT_EQ(arguments, std::vector<QString>{QStringLiteral("kept")});
}

TEST(SysInfo, ListsTheSupportFilesWithoutDeletingAny)
{
  QTemporaryDir root;
  const QString config = root.path() + QStringLiteral("/config");
  writeFile(root.path() + QStringLiteral("/software/Installation.log"));
  writeFile(config + QStringLiteral("/log/new.log"));
  writeFile(config + QStringLiteral("/log/crash.DMP"));
  writeFile(config + QStringLiteral("/log/notes.txt"));
  if (oldFileAvailable())
    QFile::link(OLD_FILE, config + QStringLiteral("/log/old.log"));
  writeFile(config + QStringLiteral("/app.cfg"));
  writeFile(config + QStringLiteral("/big.dat"), QByteArray(512000, 'b'));
  writeFile(config + QStringLiteral("/almost.dat"), QByteArray(511999, 'a'));
  writeFile(config + QStringLiteral("/Clipboard-1.txt"));
  writeFile(config + QStringLiteral("/v6.1.0/a.cfg"));
  writeFile(config + QStringLiteral("/v6.1.0/deep/b.cfg"));
  writeFile(config + QStringLiteral("/backup/c.cfg"));
  writeFile(config + QStringLiteral("/v6.2.0/gcad_benchmark.dat"));
  writeFile(root.path() + QStringLiteral("/profile/p.cfg"));

  KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
    ::setenv("KYB_PROFILE_DIR", (root.path() + QStringLiteral("/profile")).toLocal8Bit().constData(), 1);
    KybTest::initLibrary(Kyb::APP_VEXO);
    QStringList generated;
    const std::vector<SysInfo::Entry> entries = SysInfo::listSystemInfo(QStringLiteral("support/"), &generated);
    const QStringList expected = {
        "support/Installation.log",
        "support/log/crash.DMP",
        "support/log/new.log",
        "support/config/almost.dat",
        "support/config/app.cfg",
        "support/config/v6.1.0/a.cfg",
        "support/config/v6.2.0/gcad_benchmark.dat",
        "support/profile/p.cfg",
        "support/registry.log",
        "support/displaydevices.log",
        "support/gcad_benchmark.dat",
    };
    CHILD_EQ(checks, namesOf(entries).join(u' '), expected.join(u' '));
    CHILD_EQ(checks, entries[2].path, config + QStringLiteral("/log/new.log"));
    CHILD_EQ(checks, generated.join(u' '),
             QStringList({config + "/tmp/registry.log", config + "/tmp/displaydevices.log"}).join(u' '));
    CHILD_TRUE(checks, QFileInfo(config + QStringLiteral("/log/notes.txt")).exists());
    if (oldFileAvailable())
      CHILD_TRUE(checks, QFileInfo(config + QStringLiteral("/log/old.log")).isSymLink());
  });
}

TEST(SysInfo, SettingsAndEnvironmentDump)
{
  QTemporaryDir root;
  KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root.path() + QStringLiteral("/user"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, root.path() + QStringLiteral("/system"));
    {
      QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ZUV"));
      settings.setValue(QStringLiteral("InstallerLanguage"), 1031);
      settings.setValue(QStringLiteral("Paths"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
      settings.setValue(QStringLiteral("LicenseKey"), QStringLiteral("ABCD-1234"));
    }
    ::setenv("ZUV_TEST_PASSWORD", "hunter2", 1);
    ::setenv("ZUV_TEST_PROXY", "http://user:pw@proxy:8080", 1);
    KybTest::initLibrary(Kyb::APP_VEXO);
    QStringList generated;
    SysInfo::listSystemInfo(QString(), &generated);
    const QString dump = readText(root.path() + QStringLiteral("/config/tmp/registry.log"));

    CHILD_TRUE(checks,
               dump.startsWith(QStringLiteral("ZUV global settings\n-------------------\nerror while opening ") +
                               root.path() + QStringLiteral("/system/ZUV.ini: No such file or directory\n")));
    CHILD_TRUE(checks, dump.contains(QStringLiteral("ZUV user settings\n-----------------\n[") + root.path() +
                                     QStringLiteral("/user/ZUV.ini]\n")));
    CHILD_TRUE(checks, dump.contains(QStringLiteral("  InstallerLanguage (REG_SZ) 1031\n")));
    CHILD_TRUE(checks, dump.contains(QStringLiteral("  Paths (REG_MULTI_SZ)\n    a\n    b\n")));
    CHILD_TRUE(checks, dump.contains(QStringLiteral("  LicenseKey (REG_SZ) <redacted>\n")));
    CHILD_TRUE(checks, dump.contains(QStringLiteral("user environment\n----------------\n")));
    CHILD_TRUE(checks, dump.contains(QStringLiteral("  ZUV_TEST_PASSWORD (REG_SZ) <redacted>\n")));
    CHILD_TRUE(checks, dump.contains(QStringLiteral("  ZUV_TEST_PROXY (REG_SZ) http://<redacted>@proxy:8080\n")));
    CHILD_TRUE(checks, !dump.contains(QStringLiteral("hunter2")) && !dump.contains(QStringLiteral("ABCD-1234")));
    for (const char* title : {"Current Control Set", "global environment", "video adapters", "NVIDIA settings",
                              "ATI settings", "Matrox settings"})
      CHILD_TRUE(checks, dump.contains(QString::fromLatin1(title) + u'\n'));
  });
}

TEST(SysInfo, ArchiveKeepsGoingPastAnEntryItCannotTake)
{
  QTemporaryDir root;
  const QString config = root.path() + QStringLiteral("/config");
  writeFile(root.path() + QStringLiteral("/software/Installation.log"), "installed\n");
  writeFile(config + u'/' + QString(100, u'n') + QStringLiteral(".cfg"));
  writeFile(config + QStringLiteral("/z.cfg"), "last\n");
  KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
    KybTest::initLibrary(Kyb::APP_VEXO);
    Kyb::StructVector<unsigned char> archive;
    {
      Kyb::ZippedTarWriter writer(&archive);
      SysInfo::collectSystemInfo(writer, QStringLiteral("report/"));
      writer.addEof();
      writer.flush();
    }
    const Kyb::ZippedTarReader reader(archive);
    CHILD_TRUE(checks, reader.isValid());
    QStringList names;
    for (unsigned i = 0; i < reader.size(); ++i)
    {
      QString name;
      std::vector<unsigned char> data;
      reader.getFile(i, &name, &data);
      names << name;
      if (name == QLatin1StringView("report/config/z.cfg"))
        CHILD_EQ(checks, QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())),
                 QByteArray("last\n"));
    }
    CHILD_EQ(
        checks, names.join(u' '),
        QStringLiteral("report/Installation.log report/config/z.cfg report/registry.log report/displaydevices.log"));
    CHILD_TRUE(checks, !QFileInfo::exists(config + QStringLiteral("/tmp/registry.log")));
  });
}
