#include "kyb_init.h"

#include "kyb_os.h"
#include "kyb_pool_thread.h"
#include "kyb_progress.h"
#include "test_startup_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Kyb::KybInit;
using KybTest::ChildChecks;
using KybTest::readFile;
using KybTest::writeFile;

TEST(KybInitFacts, StateBeforeStartUp)
{
  EXPECT_EQ(KybInit::getApplication(), Kyb::APP_OTHER);
  EXPECT_STREQ(KybInit::getApplicationName(), "other");
  EXPECT_TRUE(KybInit::getSoftwareDirectory().isEmpty());
  EXPECT_EQ(KybInit::getProgramLogfile(0), QStringLiteral("/dev/null"));
  char buffer[256];
  EXPECT_FALSE(KybInit::getProgramCrashdumpfile(17, buffer, sizeof buffer));
}

TEST(KybInitFacts, LogFileLivesInThePrivateDirectoryNotInSharedTemp)
{
  const QString logFile = KybInit::getProgramLogfile(4711);
  EXPECT_TRUE(logFile.endsWith(QStringLiteral("/tmp/ZUV-4711.log"))) << logFile.toStdString();
  EXPECT_FALSE(logFile.startsWith(QStringLiteral("/tmp/"))) << logFile.toStdString();
}

struct KindCase
{
  Kyb::Application_t kind;
  const char* name;
  const char* displayName;
  bool profile;
};

TEST(KybInitFacts, ApplicationKinds)
{
  const KindCase cases[] = {
      {Kyb::APP_DUNVEK, "dunvek", "DUNVEK", true},
      {Kyb::APP_KELVO, "kelvo", "KELVO", true},
      {Kyb::APP_VEXO, "vexo", "VEXO", true},
      {Kyb::APP_ORVIX, "orvix", "ORVIX", false},
      {Kyb::APP_PELMAR, "pelmar", "PELMAR", false},
      {Kyb::APP_STOVEN, "stoven", "STOVEN", false},
      {Kyb::APP_MALVOR, "malvor", "MALVOR", true},
      {Kyb::APP_SERVER, "server", "server", false},
      {Kyb::APP_OTHER, "other", "other", true},
      {Kyb::APP_VEXOVIEWER, "vexoviewer", "VEXO Viewer", true},
      {Kyb::APP_GESRIN, "gesrin", "GESRIN", true},
      {Kyb::APP_GESRINVIEWER, "gesrinviewer", "GESRIN Viewer", true},
      {static_cast<Kyb::Application_t>(12), "other", "other", false},
      {static_cast<Kyb::Application_t>(-1), "other", "other", false},
  };
  QTemporaryDir root;
  for (const KindCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KybInit::hasProfileDirectory(c.kind), c.profile);
    KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
      ::setenv("KYB_PROFILE_DIR", "/profiles", 1);
      KybTest::initLibrary(c.kind);
      CHILD_EQ(checks, KybInit::getApplication(), c.kind);
      CHILD_EQ(checks, QString::fromUtf8(KybInit::getApplicationName()), QString::fromUtf8(c.name));
      CHILD_EQ(checks, KybInit::getTranslatedApplicationName(), QString::fromUtf8(c.displayName));
      CHILD_EQ(checks, KybInit::getProfileDirectory(KybInit::PROFILE).isNull(), !c.profile);
      CHILD_EQ(checks, KybInit::getProfileDirectory(KybInit::PROFILE_VERSION).isNull(), !c.profile);
    });
  }
}

TEST(KybInitStartUp, DirectoriesFromTheEnvironment)
{
  QTemporaryDir root;
  KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
    const QString config = root.path() + QStringLiteral("/config");
    QString withBackslashes = config;
    ::setenv("KYB_CONFIG_DIR", withBackslashes.replace(u'/', u'\\').toLocal8Bit().constData(), 1);
    ::setenv("KYB", "\"/opt\\zuv\"", 1);
    ::setenv("KYB_PROFILE_DIR", "/srv/profiles", 1);
    KybTest::initLibrary(Kyb::APP_VEXO);

    CHILD_EQ(checks, KybInit::getConfigDirectory(KybInit::CFG_ROAMING), config);
    CHILD_EQ(checks, KybInit::getConfigDirectory(KybInit::CFG_NONROAMING), config);
    CHILD_EQ(checks, KybInit::getConfigDirectory(KybInit::CFG_ROAMING_VERSION), config + QStringLiteral("/v6.2.0"));
    CHILD_EQ(checks, KybInit::getConfigVersionString(), QStringLiteral("v6.2.0"));
    CHILD_EQ(checks, Kyb::OS::_main_pid, ::getpid());
    CHILD_EQ(checks, KybInit::createVersionConfigName(QStringLiteral("a.dat")),
             config + QStringLiteral("/v6.2.0/a.dat"));
    CHILD_EQ(checks, KybInit::getSoftwareDirectory(), QStringLiteral("/opt/zuv"));
    CHILD_EQ(checks, KybInit::getProfileDirectory(KybInit::PROFILE), QStringLiteral("/srv/profiles"));
    CHILD_EQ(checks, KybInit::getProfileDirectory(KybInit::PROFILE_VERSION), QStringLiteral("/srv/profiles/v6.2.0"));
    CHILD_TRUE(checks, QFileInfo(config + QStringLiteral("/v6.2.0")).isDir());
    CHILD_TRUE(checks, QFileInfo(config + QStringLiteral("/log")).isDir());

    struct stat tempState = {};
    CHILD_TRUE(checks, ::stat((config + QStringLiteral("/tmp")).toLocal8Bit().constData(), &tempState) == 0);
    CHILD_EQ(checks, tempState.st_mode & 0777, 0700u);
    CHILD_EQ(checks, KybInit::getProgramLogfile(42), config + QStringLiteral("/tmp/ZUV-42.log"));

    char dump[512];
    CHILD_TRUE(checks, KybInit::getProgramCrashdumpfile(42, dump, sizeof dump));
    CHILD_EQ(checks, QString::fromLocal8Bit(dump), config + QStringLiteral("/tmp/ZUV-42.dmp"));
    const auto exact = static_cast<std::uint32_t>(std::strlen(dump) + 1);
    CHILD_TRUE(checks, KybInit::getProgramCrashdumpfile(42, dump, exact));
    CHILD_TRUE(checks, !KybInit::getProgramCrashdumpfile(42, dump, exact - 1));
  });
}

TEST(KybInitStartUp, SoftwareRootFromTheProgramPathOrTheWorkingDirectory)
{
  // The test program does not live in a bin directory: the working directory counts.
  QTemporaryDir root;
  KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
    ::unsetenv("KYB");
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    CHILD_TRUE(checks, !program.contains(QStringLiteral("/bin/")));
    CHILD_TRUE(checks, QDir::setCurrent(root.path()));
    KybTest::initLibrary(Kyb::APP_OTHER);
    CHILD_EQ(checks, KybInit::getSoftwareDirectory(), root.path());
  });
}

TEST(KybInitStartUp, StandardStreamsGoToTheLogFile)
{
  QTemporaryDir root;
  const QString log = root.path() + QStringLiteral("/config/tmp/ZUV-%1.log");
  KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
    ::unsetenv("KYB_CONSOLE");
    const QString myLog = log.arg(::getpid());
    writeFile(myLog, "old run\n");
    KybTest::initLibrary(Kyb::APP_VEXO);
    std::fprintf(stderr, "to stderr\n");
    const QByteArray content = readFile(myLog);
    CHILD_TRUE(checks, !content.contains("old run"));
    CHILD_TRUE(checks, content.startsWith("vexo 6.2.0-6 Rev. 28774 Build 2010-02-05: System memory management\n"));
    CHILD_TRUE(checks, content.endsWith("to stderr\n"));
    CHILD_EQ(checks,
             QFileInfo(myLog).permissions() &
                 ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
             QFile::Permissions());
  });
}

TEST(KybInitStartUp, ALinkPlantedAtTheLogNameIsNotFollowed)
{
  QTemporaryDir root;
  const QString victim = root.path() + QStringLiteral("/victim");
  writeFile(victim, "precious\n");
  KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
    ::unsetenv("KYB_CONSOLE");
    // The log is deleted before it is opened; a link created in between must not be followed either.
    const QString myLog = root.path() + QStringLiteral("/config/tmp/ZUV-%1.log").arg(::getpid());
    QDir().mkpath(QFileInfo(myLog).path());
    CHILD_TRUE(checks, QFile::link(victim, myLog));
    KybTest::initLibrary(Kyb::APP_VEXO);
    CHILD_EQ(checks, readFile(victim), QByteArray("precious\n"));
  });
}

TEST(KybInitStartUp, ConsoleFileAppendsToTheGivenFile)
{
  QTemporaryDir root;
  const QString given = root.path() + QStringLiteral("/my.log");
  writeFile(given, "kept\n");
  KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
    ::setenv("KYB_CONSOLE", ("file:" + given).toLocal8Bit().constData(), 1);
    KybTest::initLibrary(Kyb::APP_SERVER);
    const QByteArray content = readFile(given);
    CHILD_TRUE(checks, content.startsWith("kept\nserver 6.2.0-6 Rev. 28774"));
  });
}

TEST(KybInitStartUp, NumbersUseTheCLocaleAfterStartUp)
{
  QTemporaryDir root;
  KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
      std::setlocale(LC_ALL, "C.UTF-8");
    KybTest::initLibrary(Kyb::APP_OTHER);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    CHILD_EQ(checks, QString::fromLatin1(text), QStringLiteral("1.5"));
  });
}

TEST(KybInitStartUp, NumberOfProcessorsFromTheEnvironment)
{
  QTemporaryDir root;
  const int actual = Kyb::OS::getNumberOfCPUs();
  const std::pair<const char*, int> cases[] = {{"3", 3}, {"3x", actual}, {"-2", actual}, {"", actual}};
  for (const auto& [value, expected] : cases)
    KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
      ::setenv("KYB_NUMBER_OF_CPUS", value, 1);
      KybTest::initLibrary(Kyb::APP_OTHER);
      CHILD_EQ(checks, Kyb::OS::getNumberOfCPUs(), expected);
    });
}

TEST(KybInitStartUp, CloseLibraryEndsPooledThreadsAndProgress)
{
  class IdleThread : public Kyb::PoolThread
  {
  public:
    IdleThread() : PoolThread(LOCK_GUI_OFF, KYB_LOCATION) {}

  protected:
    void work() override {}
  };

  QTemporaryDir root;
  KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
    KybTest::initLibrary(Kyb::APP_OTHER);
    auto* thread = new IdleThread;
    thread->start();
    Kyb::PoolForThreads::getPool()->registerThreads(QStringLiteral("solver"), {thread});
    Kyb::Progress::setProgressString(QStringLiteral("busy"), true);

    KybInit::CloseLibrary();
    CHILD_EQ(checks, Kyb::PoolForThreads::getPool()->getNumberOfThreads(QStringLiteral("solver")), 0u);
    CHILD_TRUE(checks, Kyb::Progress::getProgressString().isEmpty());
  });
}

TEST(KybInitVersions, VersionKeys)
{
  const std::pair<const char*, const char*> cases[] = {
      {"6.2.0-6", "620999"},     {"v6.1.0", "610999"},          {"v7.0.0", "700999"}, {"vexo", "000000"},
      {"v10.2.3.4.5", "102345"}, {"v1.2.3.4.5.6.7", "1234567"}, {"v6-7.0", "699999"}, {"app_v6.1.cfg", "619999"},
  };
  for (const auto& [name, key] : cases)
    EXPECT_EQ(KybInit::getVersionKey(QString::fromLatin1(name)), QString::fromLatin1(key)) << name;
}

class VersionedSearch : public ::testing::Test
{
protected:
  QString base() const { return m_root.path(); }
  QString versionDir() const { return base() + QStringLiteral("/v6.2.0"); }
  QString find(const QString& name) const { return KybInit::findVersionedFile(base(), versionDir(), name); }
  void add(const QString& relative) { writeFile(base() + u'/' + relative); }

  QTemporaryDir m_root;
};

TEST_F(VersionedSearch, NewestEarlierVersionWinsAndLaterVersionsAreIgnored)
{
  add(QStringLiteral("v6.0.0/a.cfg"));
  add(QStringLiteral("v6.1.0/a.cfg"));
  add(QStringLiteral("v7.0.0/a.cfg"));
  add(QStringLiteral("v6.1.5/other.cfg"));
  EXPECT_EQ(find(QStringLiteral("a.cfg")), base() + QStringLiteral("/v6.1.0/a.cfg"));

  add(QStringLiteral("v6.2.0/a.cfg"));
  EXPECT_EQ(find(QStringLiteral("a.cfg")), versionDir() + QStringLiteral("/a.cfg"));
}

TEST_F(VersionedSearch, VersionedFileNamesInTheBaseDirectory)
{
  add(QStringLiteral("a.cfg"));
  add(QStringLiteral("a_v6.1.cfg"));
  add(QStringLiteral("a_v7.cfg"));
  add(QStringLiteral("a_v6.1.cfg.bak"));
  EXPECT_EQ(find(QStringLiteral("a.cfg")), base() + QStringLiteral("/a_v6.1.cfg"));
  EXPECT_TRUE(find(QStringLiteral("b.cfg")).isEmpty());
}

TEST_F(VersionedSearch, MissingBaseDirectoryFindsNothing)
{
  EXPECT_TRUE(
      KybInit::findVersionedFile(base() + QStringLiteral("/none"), versionDir(), QStringLiteral("a")).isEmpty());
  EXPECT_TRUE(KybInit::findVersionedFile(QString(), QString(), QStringLiteral("a")).isEmpty());
}

TEST(KybInitVersions, ConfigAndProfileSearchAfterStartUp)
{
  QTemporaryDir root;
  writeFile(root.path() + QStringLiteral("/config/v6.1.0/tools/t1"), "one");
  writeFile(root.path() + QStringLiteral("/config/v6.1.0/tools/t2"), "two");
  writeFile(root.path() + QStringLiteral("/profile/v6.0.0/p.dat"));
  KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
    ::setenv("KYB_PROFILE_DIR", (root.path() + QStringLiteral("/profile")).toLocal8Bit().constData(), 1);
    KybTest::initLibrary(Kyb::APP_VEXO);
    const QString config = root.path() + QStringLiteral("/config");
    CHILD_EQ(checks, KybInit::getVersionConfigName(QStringLiteral("tools")), config + QStringLiteral("/v6.1.0/tools"));
    CHILD_EQ(checks, KybInit::getProfileConfigName(QStringLiteral("p.dat")),
             root.path() + QStringLiteral("/profile/v6.0.0/p.dat"));

    CHILD_TRUE(checks, KybInit::updateConfigDirectory(QStringLiteral("tools"), QString()));
    CHILD_EQ(checks, readFile(config + QStringLiteral("/v6.2.0/tools/t2")), QByteArray("two"));

    writeFile(root.path() + QStringLiteral("/fallback/f"), "fallback");
    CHILD_TRUE(checks,
               KybInit::updateConfigDirectory(QStringLiteral("fresh"), root.path() + QStringLiteral("/fallback")));
    CHILD_EQ(checks, readFile(config + QStringLiteral("/v6.2.0/fresh/f")), QByteArray("fallback"));
    CHILD_TRUE(checks, KybInit::updateConfigDirectory(QStringLiteral("empty"), root.path() + QStringLiteral("/none")));
    CHILD_TRUE(checks, QFileInfo(config + QStringLiteral("/v6.2.0/empty")).isDir());
  });
}

TEST(KybInitVersions, KindsWithoutProfileFindNoProfileFile)
{
  QTemporaryDir root;
  writeFile(root.path() + QStringLiteral("/profile/v6.0.0/p.dat"));
  KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
    ::setenv("KYB_PROFILE_DIR", (root.path() + QStringLiteral("/profile")).toLocal8Bit().constData(), 1);
    KybTest::initLibrary(Kyb::APP_ORVIX);
    CHILD_TRUE(checks, KybInit::getProfileConfigName(QStringLiteral("p.dat")).isEmpty());
  });
}

TEST(KybInitLauncher, StartWatchOption)
{
  struct Case
  {
    QStringList args;
    QStringList remaining;
    int socket;
  };
  const QString option = QStringLiteral("-start-watch-socket");
  const Case cases[] = {
      {{"app", option, "17", "x"}, {"app", "x"}, 17},
      {{"app", "x", option}, {"app", "x", option}, -1},
      {{option, "17", "x"}, {option, "17", "x"}, -1},
      {{"app", option, "abc", "x"}, {"app", "x"}, 0},
      {{"app", option, "3", option, "4", "x"}, {"app", option, "4", "x"}, 3},
  };
  for (const Case& c : cases)
  {
    QStringList args = c.args;
    KybInit::parseStartWatchSocket(args);
    EXPECT_EQ(args, c.remaining) << c.args.join(u' ').toStdString();
    EXPECT_EQ(KybInit::getStartWatchSocket(), c.socket) << c.args.join(u' ').toStdString();
  }
}

TEST(KybInitLauncher, HandshakeSendsOneByteOnce)
{
  QStringList args = {QStringLiteral("app"), QStringLiteral("-start-watch-socket"), QString::number(::getpid()),
                      QStringLiteral("x")};
  KybInit::parseStartWatchSocket(args);
  EXPECT_FALSE(KybInit::signalMainWindowStarted()); // no launcher listens yet

  const QByteArray path = (QDir::tempPath() + QStringLiteral("/startwatch-%1").arg(::getpid())).toLocal8Bit();
  ::unlink(path.constData());
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(server, 1), 0);

  EXPECT_TRUE(KybInit::signalMainWindowStarted());
  const int client = ::accept(server, nullptr, nullptr);
  ASSERT_GE(client, 0);
  char message[4] = {};
  EXPECT_EQ(::read(client, message, sizeof message), 1);
  EXPECT_EQ(message[0], 1);
  ::close(client);

  EXPECT_TRUE(KybInit::signalMainWindowStarted()); // told already: nothing more to send
  ::close(server);
  ::unlink(path.constData());

  QStringList noLauncher = {QStringLiteral("app")};
  KybInit::parseStartWatchSocket(noLauncher);
  EXPECT_TRUE(KybInit::signalMainWindowStarted());
}
