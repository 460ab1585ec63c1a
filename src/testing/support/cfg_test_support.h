#pragma once

// Configuration tests that need the directory scheme of start-up run in a
// child process whose levels lie below a temporary root:
//   <root>/software/config  system level
//   <root>/profile/v6.2.0   profile level
//   <root>/config/v6.2.0    user level (older versions beside it)

#include "test_startup_support.h"

#include <QTemporaryDir>

#include <cstdlib>

namespace CfgTest
{
using KybTest::ChildChecks;
using KybTest::readFile;
using KybTest::writeFile;

class Levels
{
public:
  QString system(const QString& name = QString()) const { return path(QStringLiteral("/software/config"), name); }
  QString profile(const QString& name = QString()) const { return path(QStringLiteral("/profile/v6.2.0"), name); }
  QString user(const QString& name = QString()) const { return path(QStringLiteral("/config/v6.2.0"), name); }
  QString olderUser(const QString& name = QString()) const { return path(QStringLiteral("/config/v6.1.0"), name); }
  QString root() const { return m_root.path(); }

  // Starts the base library and its translator as `kind`, with a profile
  // directory unless told otherwise.
  template <class Body>
  void inChild(Kyb::Application_t kind, Body body, bool withProfile = true) const
  {
    KybTest::inStartedChild(root(), [&](ChildChecks& checks) {
      if (withProfile)
        ::setenv("KYB_PROFILE_DIR", (root() + QStringLiteral("/profile")).toLocal8Bit().constData(), 1);
      else
        ::unsetenv("KYB_PROFILE_DIR");
      KybTest::initLibrary(kind);
      Kyb::KybInit::InitTranslator(QStringLiteral("en"));
      body(checks);
    });
  }

private:
  QString path(const QString& level, const QString& name) const
  {
    return root() + level + (name.isEmpty() ? QString() : u'/' + name);
  }

  QTemporaryDir m_root;
};
} // namespace CfgTest
