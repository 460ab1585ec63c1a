#include "kyb_stage_element_script_object_container.h"

#include "kyb_error.h"
#include "kyb_script_object_kinds.h"
#include "kyb_stage_object.h"

#include <QStringList>

namespace Kyb
{
StageElementScriptObjectContainer::StageElementScriptObjectContainer(ScriptObject* projectScriptObject,
                                                                     ScriptObject::Category_t category)
    : StageElementScriptObjectContainer(projectScriptObject, nullptr, category)
{}

StageElementScriptObjectContainer::StageElementScriptObjectContainer(ScriptObject* projectScriptObject,
                                                                     ScriptObject* stagesScriptObject,
                                                                     ScriptObject::Category_t category)
    : m_projectScriptObject(projectScriptObject),
      m_stagesScriptObject(stagesScriptObject),
      m_category(category)
{
  initialize();
}

StageElementScriptObjectContainer::~StageElementScriptObjectContainer()
{
  clearAllData();
}

void StageElementScriptObjectContainer::initialize()
{
  if (!m_projectScriptObject)
    KYB_PROG_ERROR("Project script object is NULL");
  if (m_projectScriptObject->getCategory() != ScriptObject::CAT_NO_CATEGORY)
    KYB_PROG_ERROR("Project script object must not have a category");
  if (m_stagesScriptObject && m_stagesScriptObject->getCategory() == ScriptObject::CAT_NO_CATEGORY)
    KYB_PROG_ERROR("Stages script object does not have a valid category");

  const QString categoryName = ScriptObject::getCategoryName(m_category);
  if (hasCategoryChild(m_projectScriptObject))
    KYB_PROG_ERROR(
        QStringLiteral("Duplicate category in project item group: %1").arg(categoryName).toUtf8().constData());
  if (m_stagesScriptObject)
    for (const ScriptObject* stage : m_stagesScriptObject->getChildren())
      if (hasCategoryChild(stage))
        KYB_PROG_ERROR(
            QStringLiteral("Duplicate category in stage item group: %1").arg(categoryName).toUtf8().constData());

  stageAdded(m_projectScriptObject);
}

bool StageElementScriptObjectContainer::hasCategoryChild(const ScriptObject* parent) const
{
  const QString categoryName = ScriptObject::getCategoryName(m_category);
  for (const ScriptObject* child : parent->getChildren())
    if (child->getCategory() == m_category || child->getName() == categoryName)
      return true;
  return false;
}

void StageElementScriptObjectContainer::stageAdded(ScriptObject* stageScriptObject)
{
  const StageIdentifier stage = stageScriptObject->getStageIdentifier();
  if (!m_stagesScriptObject && stageScriptObject != m_projectScriptObject)
    KYB_PROG_ERROR("Stage added in stageless application");
  if (m_groups.count(stage))
    KYB_PROG_ERROR("Group script object for that stage already existing");

  auto* group = new StageElementScriptObject(stage);
  group->setCategory(m_category);
  group->setParent(stageScriptObject);
  m_groups.emplace(stage, group);

  for (auto& [element, entry] : m_elements)
  {
    if (entry.stageObjects.count(stage))
      KYB_PROG_ERROR("Element script object map corrupted");
    createElementObject(element, &entry, stage);
    if (stage == StageIdentifier::NO_STAGE)
      relinkElement(element, entry);
  }
}

void StageElementScriptObjectContainer::stageRemoved(const StageIdentifier& stage)
{
  if (!m_stagesScriptObject)
    KYB_PROG_ERROR("Stage removed in stageless application");
  const auto group = m_groups.find(stage);
  if (group == m_groups.end())
    KYB_PROG_ERROR("Group script object for that stage does not exist");
  delete group->second;
  m_groups.erase(group);

  for (auto& entry : m_elements)
  {
    StageMap& objects = entry.second.stageObjects;
    if (const auto object = objects.find(stage); object != objects.end())
    {
      delete object->second;
      objects.erase(object);
    }
  }
}

void StageElementScriptObjectContainer::addElement(StageObject* element, const QString& name)
{
  const auto [entry, added] = m_elements.emplace(element, ElementEntry{name, {}});
  if (!added)
    KYB_PROG_ERROR("Element has already been added");
  for (const auto& group : m_groups)
  {
    createElementObject(element, &entry->second, group.first);
    if (group.first == StageIdentifier::NO_STAGE)
      relinkElement(element, entry->second);
  }
}

void StageElementScriptObjectContainer::removeElement(StageObject* element)
{
  const auto entry = m_elements.find(element);
  if (entry == m_elements.end())
    KYB_PROG_ERROR("Element not registered");
  for (const auto& object : entry->second.stageObjects)
    delete object.second;
  m_elements.erase(entry);
  element->destroyScriptObject();
}

void StageElementScriptObjectContainer::renameElement(StageObject* element, const QString& name)
{
  const auto entry = m_elements.find(element);
  if (entry == m_elements.end())
    KYB_PROG_ERROR("Invalid element");
  entry->second.name = name;
  for (const auto& object : entry->second.stageObjects)
    object.second->setName(name);
}

void StageElementScriptObjectContainer::updateElement(StageObject* element)
{
  const auto entry = m_elements.find(element);
  if (entry == m_elements.end())
    KYB_PROG_ERROR("Element not registered");
  for (auto stage = element->getStageBegin(); stage != element->getStageEnd(); ++stage)
  {
    if (entry->second.stageObjects.count(stage->first))
      continue;
    if (!m_groups.count(stage->first))
      KYB_PROG_ERROR("Group script object not found");
    createElementObject(element, &entry->second, stage->first);
  }
}

void StageElementScriptObjectContainer::clear()
{
  clearAllData();
  stageAdded(m_projectScriptObject);
}

ScriptObject* StageElementScriptObjectContainer::getScriptObject(const StageObject* element,
                                                                 const StageIdentifier& stage) const
{
  const auto entry = m_elements.find(element);
  if (entry == m_elements.end())
    return nullptr;
  const auto object = entry->second.stageObjects.find(stage);
  return object == entry->second.stageObjects.end() ? nullptr : object->second;
}

ScriptObject* StageElementScriptObjectContainer::getGroupScriptObject(const StageIdentifier& stage) const
{
  const auto group = m_groups.find(stage);
  return group == m_groups.end() ? nullptr : group->second;
}

void StageElementScriptObjectContainer::clearAllData()
{
  for (const auto& entry : m_elements)
    for (const auto& object : entry.second.stageObjects)
      delete object.second;
  m_elements.clear();
  for (const auto& group : m_groups)
    delete group.second;
  m_groups.clear();
}

void StageElementScriptObjectContainer::createElementObject(StageObject* element, ElementEntry* entry,
                                                            const StageIdentifier& stage)
{
  auto* object = new StageElementScriptObject(stage);
  object->setTObject(element);
  object->setName(entry->name);
  object->setParent(m_groups.at(stage));
  entry->stageObjects.emplace(stage, object);
}

void StageElementScriptObjectContainer::relinkElement(StageObject* element, const ElementEntry& entry)
{
  element->destroyScriptObject();
  element->setScriptObjectReference(entry.stageObjects.at(StageIdentifier::NO_STAGE));
}

QString StageElementScriptObjectContainer::toString() const
{
  const QString elements = toString(m_elements);
  if (m_groups.empty())
    return elements;
  return QStringLiteral("groups='%1', %2\n").arg(toString(m_groups), elements);
}

QString StageElementScriptObjectContainer::toString(const StageMap& stages)
{
  QStringList identifiers;
  for (const auto& stage : stages)
    identifiers.append(QString::number(stage.first.getIdentifier()));
  return identifiers.join(QStringLiteral(", "));
}

QString StageElementScriptObjectContainer::toString(const ElementMap& elements)
{
  QString text;
  for (const auto& [element, entry] : elements)
    text +=
        QStringLiteral("object=0x%1, name='%2': stage_ids='%3'\n")
            .arg(QString::number(reinterpret_cast<quintptr>(element), 16), entry.name, toString(entry.stageObjects));
  return text;
}

} // namespace Kyb
