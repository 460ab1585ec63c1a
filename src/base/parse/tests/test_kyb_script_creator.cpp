#include "kyb_script_creator.h"

#include "param_error_text.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Kyb;

namespace
{
// Records what the creator hands over and marks what it returns.
class RecordingHook : public ScriptCreator::ParserInterface
{
public:
  QString formatCommand(const QString& command, const QString& indentation) override
  {
    receivedCommand = command;
    receivedIndentation = indentation;
    return QStringLiteral("<formatted>");
  }

  QString receivedCommand;
  QString receivedIndentation;
};

QString words(int count, const QString& word)
{
  QStringList list;
  for (int i = 0; i < count; ++i)
    list << word;
  return list.join(QLatin1Char(' '));
}
} // namespace

TEST(ScriptCreator, CommandPassesThroughTheHook)
{
  RecordingHook hook;
  EXPECT_EQ(ScriptCreator::createCommand(QStringLiteral("sys.test"), QString(), QString()),
            QStringLiteral("<formatted>\n"));
  EXPECT_EQ(hook.receivedCommand, QStringLiteral("zuv.script.sys.test ()\n"));
  EXPECT_EQ(hook.receivedIndentation, QString());

  ScriptCreator::createCommand(2, QStringLiteral("cmd"), QStringLiteral("  , a=1, b='x' "), QStringLiteral("res"));
  EXPECT_EQ(hook.receivedCommand, QStringLiteral("res=zuv.script.cmd ( a=1, b='x')\n"));
  EXPECT_EQ(hook.receivedIndentation, QStringLiteral("\t\t"));
}

TEST(ScriptCreator, ResultVariableMustBeAnIdentifier)
{
  RecordingHook hook;
  for (const char* legal : {"my_var1", "_x", "\xc3\xa4"})
    EXPECT_EQ(
        paramErrorText([&] { ScriptCreator::createCommand(QStringLiteral("c"), QString(), QString::fromUtf8(legal)); }),
        QStringLiteral("no error"))
        << legal;
  // A leading digit would make the recorded line a syntax error.
  for (const char* illegal : {"1abc", "a b", "a.b", "x=y"})
  {
    EXPECT_EQ(paramErrorText(
                  [&] { ScriptCreator::createCommand(QStringLiteral("c"), QString(), QString::fromUtf8(illegal)); }),
              QStringLiteral("Illegal variable name: %1").arg(QString::fromUtf8(illegal)));
    EXPECT_EQ(paramErrorText(
                  [&] { ScriptCreator::createCommandInteractive(QStringLiteral("c"), QString::fromUtf8(illegal)); }),
              QStringLiteral("Illegal variable name: %1").arg(QString::fromUtf8(illegal)));
  }
}

TEST(ScriptCreator, InteractiveCommandNeedsNoHook)
{
  EXPECT_EQ(ScriptCreator::createCommandInteractive(2, QStringLiteral("cmd"), QStringLiteral("res")),
            QStringLiteral("\t\tres=zuv.interactive.cmd ()\n\n"));
  EXPECT_EQ(ScriptCreator::createCommandInteractive(QStringLiteral("cmd"), QString()),
            QStringLiteral("zuv.interactive.cmd ()\n\n"));
}

TEST(ScriptCreator, CommentBlocks)
{
  const QString thirteen = words(13, QStringLiteral("abcde")); // 77 characters
  const QString longWord(100, QLatin1Char('w'));
  const struct
  {
    unsigned int level;
    QString text;
    QString block;
  } cases[] = {
      {0, QString(), QStringLiteral("#\n#\n")},
      {1, QStringLiteral("abc"), QStringLiteral("\t#\n\t# abc\n\t#\n")},
      {0, QStringLiteral("\n"), QStringLiteral("#\n# \n#\n")},
      {0, QStringLiteral("a\nb\n"), QStringLiteral("#\n# a\n# b\n#\n")},
      {0, words(20, QStringLiteral("abcde")),
       QStringLiteral("#\n# ") + thirteen + QStringLiteral("\n# ") + words(7, QStringLiteral("abcde")) +
           QStringLiteral("\n#\n")},
      {0, longWord + QStringLiteral(" next"), QStringLiteral("#\n# ") + longWord + QStringLiteral("\n# next\n#\n")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScriptCreator::createComment(c.level, c.text), c.block) << c.text.toStdString();
}

TEST(ScriptCreator, VariableParameters)
{
  const struct
  {
    QString written;
    const char* expected;
  } cases[] = {
      {ScriptCreator::createVarParameter(QStringLiteral("n"), QStringLiteral("v[0]")), ", n=v[0]"},
      {ScriptCreator::createVarDoubleParameter(QStringLiteral("d"), QStringLiteral("x")), ", d=x"},
      {ScriptCreator::createVarStringParameter(QStringLiteral("s"), QStringLiteral("t")), ", s=t"},
      {ScriptCreator::createVarStringVectorParameter(QStringLiteral("v"), QStringLiteral("names[0:2]")),
       ", v=names[0:2]"},
      {ScriptCreator::createVarStringVectorParameter(QStringLiteral("names"), std::vector<QString>{}), ", names=[]"},
      {ScriptCreator::createVarStringVectorParameter(QStringLiteral("names"),
                                                     {QStringLiteral("a"), QStringLiteral("b")}),
       ", names=[a, b]"},
      {ScriptCreator::createVarSelectionParameter(QStringLiteral("sel")), ", data=sel"},
      {ScriptCreator::createVarSelectionParameter(QStringLiteral("sel"), ""), ", data=sel"},
      {ScriptCreator::createVarSelectionParameter(QStringLiteral("sel"), "points"), ", data_points=sel"},
      {ScriptCreator::createVarListParameter(QStringLiteral("p"), QStringLiteral("lst"), QStringLiteral("x"),
                                             QStringLiteral("y"), QString(), QStringLiteral("z")),
       ", p=List (lst, ['x', 'y' ,'z'])"},
      {ScriptCreator::createVarListParameter(QStringLiteral("p"), QStringLiteral("l"), QString(), QString()),
       ", p=List (l, ['', ''])"},
      // An apostrophe in an entry must not end the literal.
      {ScriptCreator::createVarListParameter(QStringLiteral("p"), QStringLiteral("l"), QStringLiteral("it's"),
                                             QStringLiteral("b"), QStringLiteral("c\\")),
       ", p=List (l, ['it\\'s', 'b' ,'c\\\\'])"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.written, QString::fromUtf8(c.expected));
}

TEST(ScriptCreatorDeathTest, HookIsASingleton)
{
  EXPECT_DEATH(ScriptCreator::createCommand(QStringLiteral("c"), QString(), QString()),
               "Internal program error: Parser interface not set");
  EXPECT_DEATH(
      {
        RecordingHook first;
        RecordingHook second;
      },
      "Internal program error: Parser interface is a singleton object");
}

TEST(ScriptCreator, DestroyedHookIsUnregistered)
{
  {
    RecordingHook hook;
    EXPECT_EQ(ScriptCreator::ParserInterface::getInterface(), &hook);
  }
  RecordingHook next; // would stop the program if the first were still registered
  EXPECT_EQ(ScriptCreator::ParserInterface::getInterface(), &next);
}
