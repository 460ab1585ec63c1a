#include "kyb_translator.h"

#include "kyb_init.h"
#include "test_startup_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using Kyb::Translator;
using KybTest::ChildChecks;

namespace
{
struct Message
{
  const char* context;
  const char* source;
  QString translation;
};

void append32(QByteArray& out, std::uint32_t value)
{
  char bytes[4];
  qToBigEndian(value, bytes);
  out.append(bytes, 4);
}

std::uint32_t elfHash(const char* text)
{
  std::uint32_t h = 0;
  for (const unsigned char* k = reinterpret_cast<const unsigned char*>(text); *k; ++k)
  {
    h = (h << 4) + *k;
    const std::uint32_t g = h & 0xf0000000u;
    if (g)
      h ^= g >> 24;
    h &= ~g;
  }
  return h ? h : 1;
}

// A compiled message catalogue in the toolkit's format: magic, hash section, message section.
void writeCatalogue(const QString& path, const std::vector<Message>& messages)
{
  QByteArray messageData;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> hashes;
  for (const Message& m : messages)
  {
    hashes.emplace_back(elfHash(m.source), static_cast<std::uint32_t>(messageData.size()));
    messageData.append(char(3)); // translation, UTF-16 big-endian
    append32(messageData, static_cast<std::uint32_t>(m.translation.size() * 2));
    for (const QChar c : m.translation)
    {
      messageData.append(char(c.unicode() >> 8));
      messageData.append(char(c.unicode() & 0xff));
    }
    messageData.append(char(6)); // source text
    append32(messageData, static_cast<std::uint32_t>(std::strlen(m.source)));
    messageData.append(m.source);
    messageData.append(char(7)); // context
    append32(messageData, static_cast<std::uint32_t>(std::strlen(m.context)));
    messageData.append(m.context);
    messageData.append(char(1)); // end
  }
  std::sort(hashes.begin(), hashes.end());
  QByteArray hashData;
  for (const auto& [hash, offset] : hashes)
  {
    append32(hashData, hash);
    append32(hashData, offset);
  }
  const unsigned char magic[] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                 0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
  QByteArray file(reinterpret_cast<const char*>(magic), sizeof magic);
  file.append(char(0x42));
  append32(file, static_cast<std::uint32_t>(hashData.size()));
  file.append(hashData);
  file.append(char(0x69));
  append32(file, static_cast<std::uint32_t>(messageData.size()));
  file.append(messageData);

  KybTest::writeFile(path, file);
}
} // namespace

TEST(Translator, LanguageFileFirstLine)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("app_language.dat"));
  const std::pair<QByteArray, std::optional<QString>> cases[] = {
      {"language=german \t \n", QStringLiteral("de")},
      {"language=fr\nlanguage=de\n", QStringLiteral("fr")},
      {"language=portuguese", QStringLiteral("pt")},
      {"language=de\r\n", QStringLiteral("de\r")},
      {"language=klingon\n", QStringLiteral("klingon")},
      {"language=\n", QString()},
      {"Language=de\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [content, expected] : cases)
  {
    KybTest::writeFile(path, content);
    EXPECT_EQ(Translator::readLanguageFile(path), expected) << content.toStdString();
  }
  EXPECT_EQ(Translator::readLanguageFile(dir.filePath(QStringLiteral("missing"))), std::nullopt);
}

TEST(Translator, FixedLanguage)
{
  const std::tuple<const char*, Translator::Lang_t, const char*> cases[] = {
      {"de", Translator::LANG_GERMAN, "de"},  {"pt", Translator::LANG_PORTUGUESE, "pt"},
      {"xx", Translator::LANG_ENGLISH, "en"}, {"de\r", Translator::LANG_ENGLISH, "en"},
      {"en", Translator::LANG_ENGLISH, "en"},
  };
  for (const auto& [code, language, shortcut] : cases)
  {
    Translator translator{QString::fromLatin1(code)};
    EXPECT_EQ(Translator::instance(), &translator);
    EXPECT_EQ(translator.getLanguage(), language) << code;
    EXPECT_EQ(translator.getDefaultLanguage(), language) << code;
    EXPECT_EQ(translator.getLanguageShortcut(), QString::fromLatin1(shortcut)) << code;
  }
  EXPECT_EQ(Translator::instance(), nullptr);
}

TEST(Translator, InstallerLanguageIsTheDefault)
{
  QTemporaryDir settingsDir;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
  {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ZUV"));
    settings.setValue(QStringLiteral("InstallerLanguage"), QStringLiteral("1031"));
  }
  const std::tuple<std::uint32_t, Translator::Lang_t> cases[] = {
      {Translator::ALL_LANGUAGES, Translator::LANG_GERMAN},
      {1u | 4u, Translator::LANG_ENGLISH},
  };
  for (const auto& [languages, expected] : cases)
  {
    Translator translator(languages, QStringLiteral("no_such_program"));
    EXPECT_EQ(translator.getLanguage(), expected);
    EXPECT_EQ(translator.getDefaultLanguage(), expected);
  }
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                     QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

TEST(Translator, LanguageIdsOfTheInstaller)
{
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0x0407, "de"}, {0x0807, "de"}, {0x040C, "fr"}, {0x0411, "jp"},
      {0x0804, "cn"}, {0x0416, "pt"}, {0x0409, "en"}, {0x0410, "en"},
  };
  for (const auto& [id, code] : cases)
    EXPECT_EQ(Translator::codeOfLanguageId(id), QString::fromLatin1(code)) << id;
}

TEST(Translator, AllLanguages)
{
  std::vector<QString> codes = {QStringLiteral("stale")};
  std::vector<QString> names;
  Translator translator{QStringLiteral("en")};
  translator.getAllLanguages(&codes, &names);
  const std::vector<QString> expectedCodes = {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("fr"),
                                              QStringLiteral("jp"), QStringLiteral("cn"), QStringLiteral("pt")};
  EXPECT_EQ(codes, expectedCodes);
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names[0], QStringLiteral("language: english"));
  EXPECT_EQ(names[5], QStringLiteral("language: portuguese"));
}

TEST(Translator, MissingCatalogueWarnsExceptForTheToolkitsOwn)
{
  Translator translator{QStringLiteral("de")};
  ::testing::internal::CaptureStderr();
  translator.installTranslator("qt");
  Kyb::installTranslator("NoSuchCatalogue");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Warning: Cannot load translator messages for 'NoSuchCatalogue'.\n");
  EXPECT_EQ(Kyb::translate("NoSuchCatalogue_err", "plain text"), QStringLiteral("plain text"));
}

TEST(Translator, WithoutTranslator)
{
  Kyb::installTranslator("Kyb"); // nothing to install into
  EXPECT_EQ(Kyb::translate("Kyb_err", "gr\xc3\xbc\xc3\x9f"), QString::fromUtf8("gr\xc3\xbc\xc3\x9f"));
}

TEST(TranslatorDeathTest, MisuseIsFatal)
{
  EXPECT_DEATH(
      {
        Translator first{QStringLiteral("en")};
        Translator second{QStringLiteral("de")};
      },
      "Internal program error: trying to install second translator");
  EXPECT_DEATH(
      {
        Translator fixed{QStringLiteral("en")};
        fixed.setLanguage(Translator::LANG_GERMAN);
      },
      "Internal program error: Language is fixed");

  QTemporaryDir root;
  for (const Kyb::Application_t kind : {Kyb::APP_VEXO, Kyb::APP_DUNVEK})
    EXPECT_DEATH(
        {
          ::setenv("KYB_CONSOLE", "tty", 1);
          ::setenv("KYB_CONFIG_DIR", root.path().toLocal8Bit().constData(), 1);
          KybTest::initLibrary(kind);
          Kyb::translate("Kyb", "text");
        },
        "Internal program error: No Translator instantiated");
}

TEST(Translator, ProgramsThatNeedNoTranslator)
{
  QTemporaryDir root;
  for (const Kyb::Application_t kind : {Kyb::APP_PELMAR, Kyb::APP_SERVER, static_cast<Kyb::Application_t>(12)})
    KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
      KybTest::initLibrary(kind);
      CHILD_EQ(checks, Kyb::translate("Kyb", "text"), QStringLiteral("text"));
    });
}

TEST(Translator, ChosenLanguageIsReadAtTheNextStart)
{
  QTemporaryDir root;
  KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
    KybTest::initLibrary(Kyb::APP_VEXO);
    {
      Translator translator(Translator::ALL_LANGUAGES, QStringLiteral("vexo"));
      translator.setLanguage(Translator::LANG_FRENCH);
      CHILD_EQ(checks, translator.getLanguage(), Translator::LANG_FRENCH);
    }
    QFile file(root.path() + QStringLiteral("/config/v6.2.0/vexo_language.dat"));
    CHILD_TRUE(checks, file.open(QIODevice::ReadOnly));
    CHILD_EQ(checks, file.readAll(), QByteArray("language=fr\n"));
    {
      Translator translator(Translator::ALL_LANGUAGES, QStringLiteral("vexo"));
      CHILD_EQ(checks, translator.getLanguage(), Translator::LANG_FRENCH);
    }
    Translator notOffered(1u | 2u, QStringLiteral("vexo"));
    CHILD_EQ(checks, notOffered.getLanguage(), Translator::LANG_ENGLISH);
  });
}

TEST(Translator, InstallationLanguageFileWhenTheUserHasNone)
{
  QTemporaryDir root;
  KybTest::writeFile(root.path() + QStringLiteral("/software/config/kelvo_language.dat"), "language=japanese\n");
  KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
    KybTest::initLibrary(Kyb::APP_KELVO);
    Kyb::KybInit::InitTranslator(Translator::ALL_LANGUAGES);
    CHILD_EQ(checks, Translator::instance()->getLanguage(), Translator::LANG_JAPANESE);
    Kyb::KybInit::CloseTranslator();
    CHILD_TRUE(checks, Translator::instance() == nullptr);
  });
}

TEST(Translator, CataloguesTranslateAndLookupsAreCached)
{
  QTemporaryDir root;
  writeCatalogue(root.path() + QStringLiteral("/software/messages/Kyb_de.qm"),
                 {{"Kyb_test", "Hello", QStringLiteral("Hallo")}});
  writeCatalogue(
      root.path() + QStringLiteral("/config/Late_de.qm"),
      {{"Late", "Bye", QString::fromUtf8("Tsch\xc3\xbcss")}, {"Late", "Later", QStringLiteral("Sp\u00e4ter")}});
  KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    KybTest::initLibrary(Kyb::APP_VEXO);
    Kyb::KybInit::InitTranslator(QStringLiteral("de"));

    CHILD_EQ(checks, Kyb::translate("Kyb_test", "Hello"), QStringLiteral("Hallo"));
    CHILD_EQ(checks, Kyb::translate("Other", "Hello"), QStringLiteral("Hello"));
    // Looked up before its catalogue arrives: stays untranslated for the run.
    CHILD_EQ(checks, Kyb::translate("Late", "Bye"), QStringLiteral("Bye"));
    Kyb::installTranslator("Late");
    CHILD_EQ(checks, Kyb::translate("Late", "Bye"), QStringLiteral("Bye"));
    CHILD_EQ(checks, Kyb::translate("Late", "Later"), QStringLiteral("Sp\u00e4ter"));

    Kyb::KybInit::CloseTranslator();
    CHILD_EQ(checks, QCoreApplication::translate("Kyb_test", "Hello"), QStringLiteral("Hello"));
  });
}
