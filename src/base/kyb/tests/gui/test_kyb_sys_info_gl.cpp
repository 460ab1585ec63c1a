#include "kyb_sys_info.h"
#include "test_startup_support.h"

#include <gtest/gtest.h>

using KybTest::ChildChecks;

TEST(SysInfoOpenGLDeathTest, DescribesTheContextOfTheDisplay)
{
  QTemporaryDir root;
  KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
    KybTest::initLibrary(Kyb::APP_VEXO);
    QStringList generated;
    Kyb::SysInfo::listSystemInfo(QString(), &generated);
    const QString fileName = root.path() + QStringLiteral("/config/tmp/opengl.log");
    CHILD_TRUE(checks, generated.contains(fileName));

    const QString text = QString::fromUtf8(KybTest::readFile(fileName));
    for (const char* label : {"Vendor:         ", "Renderer:       ", "Version:        "})
    {
      const qsizetype start = text.indexOf(QLatin1String(label));
      const QString value = text.mid(start + qsizetype(std::strlen(label))).section(u'\n', 0, 0);
      CHILD_TRUE(checks, start >= 0 && !value.isEmpty() && value != QStringLiteral("unknown"));
    }
    CHILD_TRUE(checks, text.endsWith(QStringLiteral("(missing wglGetExtensionsStringARB)\n")));
  });
}
