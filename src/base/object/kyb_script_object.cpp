#include "kyb_script_object.h"

#include "kyb_error.h"
#include "kyb_os.h"
#include "kyb_text_tools.h"
#include "kyb_translator.h"
#include "token_container.h"
#include "token_identifier.h"
#include "token_info.h"
#include "token_value.h"

#include <cstdio>

namespace Kyb
{
namespace
{
struct CategoryText
{
  const char* scriptName;
  const char* displayKey;
};

constexpr CategoryText CATEGORY_TEXTS[] = {
    {"no_category", "no_category"},
    {"projects", "projects"},
    {"dunvek_projects", "dunvek_projects"},
    {"kelvo_projects", "kelvo_projects"},
    {"flc_projects", "flc_projects"},
    {"dyn_projects", "dyn_projects"},
    {"strain_projects", "strain_projects"},
    {"qel_projects", "qel_projects"},
    {"qel_prjs_edit", "qel_prjs_edit"},
    {"adapter_types", "adapter_types"},
    {"adapters", "adapters"},
    {"bodies", "bodies"},
    {"cameras", "cameras"},
    {"charts", "charts"},
    {"coordinate_systems", "coordinate_systems"},
    {"curves", "curves"},
    {"diagrams", "diagrams"},
    {"documentations", "documentations"},
    {"dummy_points", "dummy_points"},
    {"dummy_trans_points", "dummy_trans_points"},
    {"dummy_malvor_points", "dummy_malvor_points"},
    {"elements", "elements"},
    {"features", "features"},
    {"figures", "figures"},
    {"free_points", "free_points"},
    {"grids", "grids"},
    {"images", "images"},
    {"measurements", "measurements"},
    {"meshes", "meshes"},
    {"points", "points"},
    {"primitives", "primitives"},
    {"probes", "probes"},
    {"reference_cads", "reference_cads"},
    {"reports", "reports"},
    {"scalebars", "scalebars"},
    {"sections", "sections"},
    {"series", "series"},
    {"snaps", "snaps"},
    {"snapshots", "snapshots"},
    {"stages", "stages"},
    {"stagedata", "stagedata"},
    {"stage_points", "stage_points"},
    {"subs", "subs"},
    {"system", "system"},
    {"tolerances", "tolerances"},
    {"objectpoints", "objectpoints"},
    {"observationpoints", "observationpoints"},
    {"gref_points", "gref_points"},
    {"fixed_points", "fixed points"},
    {"project", "project"},
    {"section", "section"},
    {"patches", "patches"},
    {"cad", "cad"},
    {"dimensions", "dimensions"},
    {"surf_deviations", "surf_deviations"},
    {"thickness_inspections", "thickness_inspections"},
    {"inspection2ds", "inspection2ds"},
    {"cmm_inspections", "cmm_inspections"},
    {"gdat_elements", "gps_elements"},
    {"text_labels", "text_labels"},
    {"col_meshes", "col_meshes"},
    {"point_clouds", "point_clouds"},
    {"edge_deviations", "edge_deviations"},
    {"fitting_elements", "fitting_elements"},
    {"components", "components"},
    {"component_definitions", "component definitions"},
    {"measurements", "analysis"},
};
static_assert(std::size(CATEGORY_TEXTS) == ScriptObject::CAT_ANALYSIS + 1);

const CategoryText* categoryText(ScriptObject::Category_t category)
{
  return category < std::size(CATEGORY_TEXTS) ? &CATEGORY_TEXTS[category] : nullptr;
}

ScriptObject* nearestFlagged(const ScriptObject* node, bool (ScriptObject::*isFlagged)() const,
                             ScriptObject* (ScriptObject::*parentOf)() const)
{
  for (auto* current = const_cast<ScriptObject*>(node); current; current = (current->*parentOf)())
    if ((current->*isFlagged)())
      return current;
  return nullptr;
}

void writeStderr(const QString& text)
{
  std::fputs(text.toLatin1().constData(), stderr);
}
} // namespace

ScriptObject* ScriptObject::_application_script_obj = nullptr;
ScriptObject* ScriptObject::_system_script_obj = nullptr;

ScriptObject::ScriptObject() = default;

ScriptObject::ScriptObject(const ScriptObject& other)
    : ScriptItemName(),
      m_name(other.m_name),
      m_categoryName(other.m_categoryName),
      m_category(other.m_category),
      m_semanticRoot(other.m_semanticRoot),
      m_mcadciSemanticRoot(other.m_mcadciSemanticRoot),
      m_obsolete(other.m_obsolete)
{}

ScriptObject::~ScriptObject()
{
  if (m_mcadciParent)
    m_mcadciParent->deregisterMCADCiChild(this);
  while (!m_mcadciChildren.isEmpty())
  {
    ScriptObject* child = m_mcadciChildren.first();
    deregisterMCADCiChild(child);
    child->m_mcadciParent = nullptr;
  }
  if (m_parent)
    m_parent->deregisterChild(this);
  while (!m_children.isEmpty())
  {
    ScriptObject* child = m_children.first();
    deregisterChild(child);
    child->m_parent = nullptr;
  }
}

ScriptObject* ScriptObject::getChild(const QString& name) const
{
  const auto entry = m_childrenByName.lower_bound(name);
  return entry != m_childrenByName.end() && entry->first == name ? entry->second : nullptr;
}

ScriptObject* ScriptObject::getChild(unsigned int position) const
{
  if (position >= static_cast<unsigned int>(m_children.size()))
    KYB_PROG_ERROR("invalid child index");
  return m_children[position];
}

IndexIdentifier ScriptObject::getIndex(unsigned int) const
{
  return IndexIdentifier::NO_INDEX;
}

void ScriptObject::getAllIndices(std::vector<IndexIdentifier>* indices) const
{
  const unsigned int count = getIndexCount();
  indices->reserve(indices->size() + count);
  for (unsigned int position = 0; position < count; ++position)
    indices->push_back(getIndex(position));
}

IndexIdentifier ScriptObject::getIndexByName(const QString&) const
{
  return IndexIdentifier::NO_INDEX;
}

QString ScriptObject::getNameFromIndex(const IndexIdentifier& index) const
{
  switch (index.getDimensions())
  {
  case 1:
    return QString::number(index.getIndex(0));
  case 2:
    return QStringLiteral("(%1,%2)").arg(index.getIndex(0)).arg(index.getIndex(1));
  case 3:
    return QStringLiteral("(%1,%2,%3)").arg(index.getIndex(0)).arg(index.getIndex(1)).arg(index.getIndex(2));
  default:
    return QString();
  }
}

StageIdentifier ScriptObject::getStageIdentifier() const
{
  return StageIdentifier::NO_STAGE;
}

void ScriptObject::setName(const QString& name)
{
  if (m_parent)
    m_parent->changeChildName(this, name);
  m_name = name;
}

void ScriptObject::setCategory(Category_t category)
{
  m_category = category;
  m_categoryName = getCategoryName(category);
}

QString ScriptObject::getCategoryName(Category_t category)
{
  const CategoryText* text = categoryText(category);
  return text ? QString::fromLatin1(text->scriptName) : QString();
}

QString ScriptObject::getCategoryDisplayName(Category_t category)
{
  const CategoryText* text = categoryText(category);
  return text ? translate("KybScriptObject", text->displayKey) : QString();
}

void ScriptObject::setParent(ScriptObject* parent)
{
  if (parent == m_parent)
    return;
  if (m_parent)
    m_parent->deregisterChild(this);
  m_parent = parent;
  if (m_parent)
    m_parent->registerChild(this);
}

ScriptObject* ScriptObject::getSemanticRoot() const
{
  return nearestFlagged(this, &ScriptObject::isSemanticRoot, &ScriptObject::getParent);
}

void ScriptObject::setMCADCiParent(ScriptObject* parent)
{
  if (parent == m_mcadciParent)
    return;
  if (m_mcadciParent)
    m_mcadciParent->deregisterMCADCiChild(this);
  m_mcadciParent = parent;
  if (m_mcadciParent)
    m_mcadciParent->registerMCADCiChild(this);
}

void ScriptObject::getAllMCADCiObjects(std::vector<ScriptObject*>* objects)
{
  objects->push_back(this);
  for (ScriptObject* child : m_mcadciChildren)
    child->getAllMCADCiObjects(objects);
}

ScriptObject* ScriptObject::getMCADCiSemanticRoot() const
{
  return nearestFlagged(this, &ScriptObject::isMCADCiSemanticRoot, &ScriptObject::getMCADCiParent);
}

void ScriptObject::registerChild(ScriptObject* child)
{
  m_children.append(child);
  // The hint at the first equal key puts the new entry in front of them.
  m_childrenByName.emplace_hint(m_childrenByName.lower_bound(child->m_name), child->m_name, child);
}

ScriptObject::ChildMap::iterator ScriptObject::findChildEntry(ScriptObject* child)
{
  auto [entry, end] = m_childrenByName.equal_range(child->m_name);
  while (entry != end && entry->second != child)
    ++entry;
  return entry == end ? m_childrenByName.end() : entry;
}

void ScriptObject::deregisterChild(ScriptObject* child)
{
  if (!m_children.removeOne(child))
    KYB_PROG_ERROR("invalid child object");
  const auto entry = findChildEntry(child);
  if (entry == m_childrenByName.end())
    KYB_PROG_ERROR("internal error: cannot find child");
  m_childrenByName.erase(entry);
}

void ScriptObject::changeChildName(ScriptObject* child, const QString& newName)
{
  const auto entry = findChildEntry(child);
  if (entry == m_childrenByName.end())
    KYB_PROG_ERROR("internal error: cannot find child");
  m_childrenByName.erase(entry);
  m_childrenByName.emplace_hint(m_childrenByName.lower_bound(newName), newName, child);
}

void ScriptObject::deregisterMCADCiChild(ScriptObject* child)
{
  if (!m_mcadciChildren.removeOne(child))
    KYB_PROG_ERROR("invalid child object");
}

ScriptObject* ScriptObject::getObject(QString item, IndexIdentifier* index)
{
  ScriptItemName* stage = NO_STAGE_ITEM;
  ScriptItemName* found = ScriptItemName::getObject(std::move(item), index, &stage);
  if (stage != NO_STAGE_ITEM)
    return nullptr;
  return dynamic_cast<ScriptObject*>(found);
}

ScriptObject* ScriptObject::getObject(QString item, IndexIdentifier* index, ScriptObject** stage)
{
  ScriptItemName* stageItem = NO_STAGE_ITEM;
  ScriptItemName* found = ScriptItemName::getObject(std::move(item), index, &stageItem);
  if (stageItem == NO_STAGE_ITEM)
  {
    *stage = NO_STAGE_OBJECT;
    return dynamic_cast<ScriptObject*>(found);
  }
  *stage = dynamic_cast<ScriptObject*>(stageItem);
  return *stage ? dynamic_cast<ScriptObject*>(found) : nullptr;
}

QString ScriptObject::getItemReference(const IndexIdentifier& index) const
{
  QString path;
  QString indexSuffix = getNameFromIndex(index);
  for (const ScriptObject* node = this; node; node = node->m_parent)
    path = node->prependPathPart(path, &indexSuffix);
  return path;
}

QString ScriptObject::prependPathPart(const QString& path, QString* indexSuffix) const
{
  const QString quotedName = quotePythonString(m_name);
  if (this == _application_script_obj)
    return QStringLiteral("zuv.app") + path;
  if (isIndexed())
  {
    const QString suffix = std::exchange(*indexSuffix, QString());
    if (suffix.isEmpty())
      return QLatin1Char('.') + quotedName + path;
    return QStringLiteral(".%1[%2]%3").arg(quotedName, suffix, path);
  }
  if (m_category != CAT_NO_CATEGORY)
    return QLatin1Char('.') + getCategoryName(m_category) + path;
  if (!m_parent)
    return path;
  if (m_parent->isIndexed() || m_parent->m_category != CAT_NO_CATEGORY)
    return QStringLiteral("['") + quotedName + QStringLiteral("']") + path;
  return QLatin1Char('.') + quotedName + path;
}

QString ScriptObject::getItemReference(const QString& item)
{
  IndexIdentifier index;
  const ScriptObject* found = getObject(item, &index);
  return found ? found->getItemReference(index) : QString();
}

void ScriptObject::printTree(unsigned int depth) const
{
  const QString indent(static_cast<qsizetype>(depth) * 3, QLatin1Char(' '));
  const TokenInterface* tokens = getTokenInterface();
  QString line = indent + QLatin1Char(m_tobject ? 'O' : '-');
  line += QLatin1Char(!tokens ? '-' : dynamic_cast<const TokenContainer*>(tokens) ? 'C' : 'T');
  if (!m_name.isEmpty())
    line += QStringLiteral(" '") + m_name + QLatin1Char('\'');
  if (m_category != CAT_NO_CATEGORY)
    line += QStringLiteral(" (") + getCategoryName(m_category) + QLatin1Char(')');
  writeStderr(line + QLatin1Char('\n'));
  if (tokens)
    printTokens(indent);
  for (const ScriptObject* child : m_children)
    child->printTree(depth + 1);
}

void ScriptObject::printTokens(const QString& indent) const
{
  const TokenInterface* tokens = getTokenInterface();
  const bool showValues = OS::getEnv(QStringLiteral("KYB_SHOW_SCRIPT_TOKEN"));
  std::vector<TokenInfo> infos;
  tokens->getTokens(&infos);
  for (const TokenInfo& info : infos)
  {
    const QString start = indent + QStringLiteral("   ") + QLatin1Char(info.has_index ? 'I' : '-');
    const QString typeAndTranslation = QString::number(info.type) + QLatin1Char(' ') + info.translation;
    QString name;
    if (!TokenInterface::parseToken(info.token, &name, nullptr))
    {
      writeStderr(start + QLatin1Char(' ') + info.token + QLatin1Char(' ') + typeAndTranslation +
                  QStringLiteral(" invalid format\n"));
      continue;
    }
    if (!showValues)
      continue;
    writeStderr(start + QLatin1Char(' ') + name + QLatin1Char(' ') + typeAndTranslation + QLatin1Char(' '));
    std::fflush(stderr);
    const IndexIdentifier index = info.has_index ? IndexIdentifier(0) : IndexIdentifier::NO_INDEX;
    writeStderr(tokens->getValue(name, index, StageIdentifier::NO_STAGE).toString(QString()) + QLatin1Char('\n'));
  }
}

} // namespace Kyb
