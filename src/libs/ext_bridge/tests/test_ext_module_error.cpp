#include "ext_module_error.h"

#include <gtest/gtest.h>

using namespace ExtModule;

TEST(ModuleErrorTest, TextsOfAllCodesAndUnknownValues)
{
  const std::pair<int, const char*> table[] = {{0, "no error"},
                                               {1, "unknown error"},
                                               {2, "out of memory"},
                                               {3, "user exception"},
                                               {10, "data error"},
                                               {20, "no connection"},
                                               {21, "unspecified connection error"},
                                               {22, "connection closed"},
                                               {23, "connection timeout"},
                                               {24, "connection interrupted"},
                                               {30, "module start error"},
                                               {31, "module link error"},
                                               {32, "shared memory error"},
                                               {33, "bad signal"},
                                               {34, "wrong module version"},
                                               {5, "unspecified error"},
                                               {-1, "unspecified error"},
                                               {35, "unspecified error"}};
  for (const auto& [code, text] : table)
  {
    EXPECT_STREQ(ModuleError::getErrorText(code), text) << code;
    EXPECT_EQ(ModuleError(code).getErrorText(), text) << code;
  }
}

TEST(ModuleErrorTest, FullErrorText)
{
  struct Case
  {
    int code;
    int userCode;
    const char* userText;
    const char* expected;
  };
  const Case cases[] = {{22, 0, "", "22 (connection closed)"},
                        {3, 7, "no model", "3 (user exception 7 (no model))"},
                        {3, 0, "no model", "3 (user exception (no model))"},
                        {3, 7, "", "3 (user exception 7)"}};
  for (const Case& c : cases)
  {
    ModuleError error(c.code);
    if (c.code == 3)
      error.setToUserException(c.userCode, c.userText);
    EXPECT_EQ(error.getFullErrorText(), c.expected);
  }
  EXPECT_EQ(ModuleError().getFullErrorText(), "0 (no error)");
}

TEST(ModuleErrorTest, SetFromExceptionsKeepsOnlyWhatTheKindCarries)
{
  ModuleError data{DataError()};
  EXPECT_EQ(data.getErrorCode(), 10);
  EXPECT_EQ(data.getUserErrorCode(), 0);
  EXPECT_EQ(data.getUserErrorText(), "");

  ModuleError user;
  user.set(UserException(4, "bad part"));
  EXPECT_EQ(user.getErrorCode(), 3);
  EXPECT_EQ(user.getUserErrorCode(), 4);
  EXPECT_EQ(user.getUserErrorText(), "bad part");

  // A plain exception drops its message, and clears fields of an earlier user error.
  user.set(ModuleException("something"));
  EXPECT_EQ(user.getErrorCode(), 1);
  EXPECT_EQ(user.getUserErrorCode(), 0);
  EXPECT_EQ(user.getUserErrorText(), "");
}

TEST(ModuleErrorTest, SetCodeClearsUserFields)
{
  ModuleError error;
  error.setToUserException(9, "text");
  error.set(22);
  EXPECT_EQ(error.getFullErrorText(), "22 (connection closed)");
}

TEST(ModuleErrorTest, ExceptionsCarryTheirTexts)
{
  EXPECT_STREQ(DataError().what(), "data error");
  EXPECT_STREQ(ModuleException().what(), "");
  const UserException user(5, "x");
  EXPECT_EQ(user.getErrorCode(), 5);
  EXPECT_EQ(user.getErrorText(), "x");
  try
  {
    throw UserException(6, "thrown");
  }
  catch (const ModuleException& caught)
  {
    EXPECT_EQ(ModuleError(caught).getFullErrorText(), "3 (user exception 6 (thrown))");
  }
}

TEST(ModuleErrorDeathTest, ProgErrorReportsAndAborts)
{
  EXPECT_DEATH(ProgError(), "\nInternal program error: Unknown error\n\n");
  EXPECT_DEATH(ProgError("broken"), "\nInternal program error: broken\n\n");
  EXPECT_DEATH(
      ProgError("ExtModule::A::f", "ext_module_client", 12, "bad call"),
      "\nInternal program error: bad call\nin function ExtModule::A::f\nin file ext_module_client line 12\n\n");
}
