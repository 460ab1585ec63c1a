#pragma once

#include "KybNotificationObject.h"
#include "object_global.h"
#include "token_identifier.h"

#include <memory>
#include <vector>

namespace Kyb
{
// The notification object by which one element refers to another. Elements
// keep these in shared pointers; each kind of reference decides what "the
// same element" means.
class KYBOBJECT_EXPORT ProjectElementReference : public NotificationObject
{
public:
  ProjectElementReference() = default;
  ProjectElementReference(const ProjectElementReference&) = default;
  ProjectElementReference& operator=(const ProjectElementReference&) = default;
  ~ProjectElementReference() override;

  virtual bool isSameElement(const ProjectElementReference& other) const = 0;

  // A notification object of another kind never equals an element reference.
  bool operator==(const NotificationObject& other) const;
  bool operator!=(const NotificationObject& other) const { return !(*this == other); }
};

KYBOBJECT_EXPORT bool operator==(const NotificationObject& object, const ProjectElementReference& reference);
inline bool operator!=(const NotificationObject& object, const ProjectElementReference& reference)
{
  return !(object == reference);
}

// One element in one stage.
struct KYBOBJECT_EXPORT StageElementReference
{
  StageElementReference(std::shared_ptr<ProjectElementReference> element, const StageIdentifier& stage)
      : element(std::move(element)),
        stage(stage)
  {}

  std::shared_ptr<ProjectElementReference> element;
  StageIdentifier stage;
};

// Tells the project side that referenced elements changed or are about to be
// deleted, as a whole or in single stages. Ignores everything by default.
class KYBOBJECT_EXPORT ProjectElementInterface
{
public:
  ProjectElementInterface() = default;
  ProjectElementInterface(const ProjectElementInterface&) = default;
  ProjectElementInterface& operator=(const ProjectElementInterface&) = default;
  virtual ~ProjectElementInterface();

  virtual void aboutToDelete(const std::vector<std::shared_ptr<ProjectElementReference>>& elements);
  virtual void aboutToDeleteInStage(const std::vector<StageElementReference>& elements);
  virtual void changed(const std::vector<std::shared_ptr<ProjectElementReference>>& elements);
  virtual void changedInStage(const std::vector<StageElementReference>& elements);
};

} // namespace Kyb
