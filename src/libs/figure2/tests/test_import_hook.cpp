#include "fig_import_hook.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kyb::Fig2;

namespace
{
class AppendingHook : public ImportHook
{
public:
  explicit AppendingHook(QString suffix) : m_suffix(std::move(suffix)) {}
  QString convertLabelText(const Element*, const QString& text) const override { return text + m_suffix; }
  void convertFigure(Figure*) const override { ++m_figures; }

  mutable int m_figures = 0;

private:
  QString m_suffix;
};

// Registers another hook while the figures are converted.
class RegisteringHook : public ImportHook
{
public:
  explicit RegisteringHook(ImportHook* next) : m_next(next) {}
  void convertFigure(Figure*) const override
  {
    if (m_next)
      registerImportHook(std::exchange(m_next, nullptr));
  }

private:
  mutable ImportHook* m_next;
};

class ImportHookTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    while (!ImportHook::getImportHooks().empty())
      ImportHook::unregisterImportHook(ImportHook::getImportHooks().front());
  }
};
} // namespace

TEST_F(ImportHookTest, NoHooksLeaveTheTextAlone)
{
  EXPECT_EQ(ImportHook::callConvertLabelText(nullptr, "text"), "text");
  ImportHook::callConvertFigure(nullptr);
}

TEST_F(ImportHookTest, HooksChainInRegistrationOrder)
{
  AppendingHook a("A");
  AppendingHook b("B");
  ImportHook::registerImportHook(&a);
  ImportHook::registerImportHook(&b);
  EXPECT_EQ(ImportHook::callConvertLabelText(nullptr, "x"), "xAB");
}

TEST_F(ImportHookTest, DoubleRegistrationConvertsTwiceAndUnregistersOnce)
{
  AppendingHook a("A");
  ImportHook::registerImportHook(&a);
  ImportHook::registerImportHook(&a);
  EXPECT_EQ(ImportHook::callConvertLabelText(nullptr, "x"), "xAA");
  ImportHook::unregisterImportHook(&a);
  EXPECT_EQ(ImportHook::callConvertLabelText(nullptr, "x"), "xA");
}

TEST_F(ImportHookTest, HookRegisteredDuringTheWalkIsCalledInIt)
{
  AppendingHook late("L");
  RegisteringHook first(&late);
  ImportHook::registerImportHook(&first);
  ImportHook::callConvertFigure(nullptr);
  EXPECT_EQ(late.m_figures, 1);
}

TEST_F(ImportHookTest, UnregisteringUnknownHookIsProgrammingError)
{
  AppendingHook a("A");
  EXPECT_DEATH(ImportHook::unregisterImportHook(&a), "Import hook is not registered");
}

TEST(ImageImportInfo, CopyIsIndependent)
{
  ImageImportInfo info;
  info.setTokenType(ImageImportInfo::SNAPSHOT_TOKEN);
  std::unique_ptr<ImportInfo> copy(info.copy());
  info.setTokenType(ImageImportInfo::IMAGE_TOKEN);
  ASSERT_NE(dynamic_cast<ImageImportInfo*>(copy.get()), nullptr);
  EXPECT_EQ(static_cast<ImageImportInfo&>(*copy).getTokenType(), ImageImportInfo::SNAPSHOT_TOKEN);
}
