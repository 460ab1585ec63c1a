#pragma once

#include "kyb_global.h"

#include <QString>
#include <QtCore/qcontainerfwd.h>
#include <cstdint>

namespace Kyb
{
// The kind of program that runs; it names the program's configuration files.
enum Application_t : std::int32_t
{
  APP_DUNVEK = 0,
  APP_KELVO = 1,
  APP_VEXO = 2,
  APP_ORVIX = 3,
  APP_PELMAR = 4,
  APP_STOVEN = 5,
  APP_MALVOR = 6,
  APP_SERVER = 7,
  APP_OTHER = 8,
  APP_VEXOVIEWER = 9,
  APP_GESRIN = 10,
  APP_GESRINVIEWER = 11
};

// Process start-up and shutdown, and the process-wide facts that start-up
// determines once: application kind, software root, the user's configuration,
// profile and temporary directories, and the launcher that started the process.
class KYB_EXPORT KybInit
{
public:
  enum ConfigDirectory
  {
    CFG_ROAMING = 0,
    CFG_ROAMING_VERSION = 1,
    CFG_NONROAMING = 2
  };
  enum ProfileDirectory_t
  {
    PROFILE = 0,
    PROFILE_VERSION = 1,
    PROFILE_CONFIGURED = 2
  };

  static constexpr const char* SOFTWARE_VERSION = "6.2.0-6";
  static constexpr const char* REVISION = "28774";
  static constexpr const char* BUILD_DATE = "2010-02-05";
  // The log file name when none can be built.
  static constexpr const char* NO_LOG_FILE = "/dev/null";

  KybInit() = delete;

  // Start-up and shutdown, in this order: InitLibrary, InitTranslator, ...,
  // CloseTranslator, CloseLibrary.
  static void InitLibrary(Application_t kind, QStringList& args);
  static void CloseLibrary();
  static void InitTranslator(const QString& language);
  static void InitTranslator(std::uint32_t languages, const QString& name = QString());
  static void CloseTranslator();
  // Tells the launcher that started this process that the main window is up.
  static bool signalMainWindowStarted();

  static Application_t getApplication() { return _app; }
  static const char* getApplicationName();
  static QString getTranslatedApplicationName();
  static bool hasProfileDirectory(Application_t kind);

  static const QString& getSoftwareDirectory() { return _software_dir; }
  static const QString& getConfigDirectory(ConfigDirectory which = CFG_ROAMING);
  static const QString& getProfileDirectory(ProfileDirectory_t which = PROFILE);
  static QString getConfigVersionString() { return _config_version; }
  // The per-user private directory of process logs and crash dumps.
  static QString getTempDirectory();

  // Where a configuration file of this version is written.
  static QString createVersionConfigName(const QString& name);
  // Where a configuration file is read: this version's copy or the newest
  // earlier version's; empty when there is none.
  static QString getVersionConfigName(const QString& name);
  static QString getProfileConfigName(const QString& name);
  // Creates this version's configuration subdirectory, filled from the newest
  // earlier version or else from the fallback directory.
  static bool updateConfigDirectory(const QString& name, const QString& fallback);

  static QString getProgramLogfile(std::uint32_t pid);
  // Allocates nothing, so that the crash handler can call it.
  static bool getProgramCrashdumpfile(std::uint32_t pid, char* buffer, std::uint32_t capacity);

  // Building blocks of start-up, public for the programs and tests that need them.
  // The version key of a directory or file name: its digits before the first
  // '-', at least six, filled up with '9'.
  static QString getVersionKey(const QString& name);
  static QString findVersionedFile(const QString& baseDir, const QString& versionDir, const QString& name);
  // Takes the launcher option and its value out of the arguments.
  static void parseStartWatchSocket(QStringList& args);
  static int getStartWatchSocket() { return _startwatch_socket; }

private:
  static void redirectStandardStreams();
  static void installFailureHandlers();
  static void printBanner();
  static void applyNumberOfCPUs();
  static void initConfigDirectories();
  static void createDirectories();
  static void initProfileDirectory();
  static void initSoftwareDirectory();
  static void setTempDirectory(const QString& dir);

  static Application_t _app;
  static QString _config_version;
  static QString _roaming_cfg_dir;
  static QString _roaming_version_cfg_dir;
  static QString _nonroaming_cfg_dir;
  static QString _software_dir;
  static QString _profile_dir;
  static QString _version_profile_dir;
  static QString _configured_profile_dir;
  static QString _temp_dir;
  static std::int32_t _startwatch_socket;
  static bool _main_window_started;
};

} // namespace Kyb
