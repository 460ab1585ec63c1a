// Entry of the GUI test programs: the tests need a QGuiApplication, and
// OpenGL needs a display (the test scripts run one Xvfb for the whole run).
#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
  testing::InitGoogleTest(&argc, argv);
  // A forked child would share the parent's display connection: death tests
  // start the program afresh instead.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QGuiApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
