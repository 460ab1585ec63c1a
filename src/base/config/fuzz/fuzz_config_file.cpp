// Reads arbitrary bytes as a configuration file into a tree that holds every
// kind of item; the reader must neither crash nor end the process.
#include "KybConfigArray.h"
#include "KybConfigList.h"
#include "KybConfigNode.h"
#include "KybConfigNum.h"
#include "KybConfigNumArray.h"

#include <sstream>
#include <string>

namespace
{
Kyb::CfgNode* buildTree()
{
  auto* root = new Kyb::CfgNode("App", QStringLiteral("general"), 0);
  root->addBool("Bool", QString(), false, 0);
  root->addChar("Char", QString(), -10, 100, 65, 1, 0);
  root->addShort("Short", QString(), -5, 5, 0, 1, 0);
  root->addInt("Int", QString(), 0, 100, 5, 1, 0);
  root->addUInt("UInt", QString(), 0, 1000, 5, 1, 0);
  root->addInt64("Int64", QString(), -1, 1LL << 40, 5, 1, 0);
  root->addFloat("Float", QString(), 0, 1, 0.5f, 0.1f, 2, 0);
  Kyb::CfgNode* sub = root->addNode("Sub", QString(), 0);
  sub->addDbl("Dbl", QString(), -1e9, 1e9, 0, 1, 3, 0);
  sub->addString("String", QString(), QStringLiteral("text"), 1, 0);
  sub->addStringVector("Strings", QString(), {QStringLiteral("a")}, 0);
  sub->addFileName("File", QString(), QStringLiteral("~/x"), Kyb::FILE_OPEN, 0);
  sub->addList("List", QString(), {QStringLiteral("a"), QStringLiteral("b")}, 1, 0);
  Kyb::CfgNode* deep = root->addNode("Sub/Deep", QString(), 0);
  deep->addFont("Font", QString(), Kyb::Font(), 0);
  deep->addColor("Color", QString(), Kyb::Color(0, 0, 0), 0);
  root->addIntArray("Ints", QString(), 0, 9, std::vector<int>{1, 2}, 1, 0);
  root->addIntArray("Fixed", QString(), 0, 9, 4, 1, 3, true, 0);
  sub->addDblArray("Dbls", QString(), 0, 1, std::vector<double>{0.5}, 0.1, 2, 0);
  sub->addDblArray("Two", QString(), 0, 1, 0.25, 0.1, 2, 2, true, 0);
  root->addTemplateUseArray("Use", QString(), 1, 0);
  return root;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
  static Kyb::CfgNode* const root = buildTree();
  root->reset();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  root->loadFile(in);
  std::ostringstream out;
  root->save(out);
  return 0;
}
