#pragma once

#include "kyb_script_object.h"
#include "object_global.h"
#include "token_identifier.h"

#include <QString>
#include <functional>
#include <map>

namespace Kyb
{
class StageObject;

// Keeps the script objects through which scripts reach a set of stage elements
// in step with the elements and the project's stages: one group object per
// stage (and one under the project object for the no-stage identifier), and
// below each group one object per element. The container owns the groups and
// element objects; each element refers, without owning, to its no-stage object.
// Its owner serialises all calls.
class KYBOBJECT_EXPORT StageElementScriptObjectContainer
{
public:
  // Stageless: only the project's group exists.
  StageElementScriptObjectContainer(ScriptObject* projectScriptObject, ScriptObject::Category_t category);
  // The children of the stages object are the stage script objects.
  StageElementScriptObjectContainer(ScriptObject* projectScriptObject, ScriptObject* stagesScriptObject,
                                    ScriptObject::Category_t category);
  StageElementScriptObjectContainer(const StageElementScriptObjectContainer&) = delete;
  StageElementScriptObjectContainer& operator=(const StageElementScriptObjectContainer&) = delete;
  ~StageElementScriptObjectContainer();

  void addElement(StageObject* element, const QString& name);
  // Drops the element's reference to its deleted no-stage object.
  void removeElement(StageObject* element);
  // Later stage objects of the element are named with the new name as well.
  void renameElement(StageObject* element, const QString& name);
  // Adds objects for stages the element gained; never removes any.
  void updateElement(StageObject* element);
  // The stage is the one the object reports.
  void stageAdded(ScriptObject* stageScriptObject);
  void stageRemoved(const StageIdentifier& stage);
  // Back to the constructed state: the stage groups must be added again.
  void clear();

  ScriptObject* getScriptObject(const StageObject* element, const StageIdentifier& stage) const;
  ScriptObject* getGroupScriptObject(const StageIdentifier& stage) const;

  QString toString() const;

private:
  using StageMap = std::map<StageIdentifier, ScriptObject*>;
  struct ElementEntry
  {
    QString name;
    StageMap stageObjects;
  };
  using ElementMap = std::map<StageObject*, ElementEntry, std::less<>>;

  void initialize();
  // True when a child of the parent carries the container's category or its name.
  bool hasCategoryChild(const ScriptObject* parent) const;
  void clearAllData();
  void createElementObject(StageObject* element, ElementEntry* entry, const StageIdentifier& stage);
  void relinkElement(StageObject* element, const ElementEntry& entry);
  static QString toString(const StageMap& stages);
  static QString toString(const ElementMap& elements);

  ScriptObject* m_projectScriptObject;
  ScriptObject* m_stagesScriptObject;
  ScriptObject::Category_t m_category;
  StageMap m_groups;
  ElementMap m_elements;
};

} // namespace Kyb
