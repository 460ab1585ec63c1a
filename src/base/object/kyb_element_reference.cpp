#include "kyb_element_reference.h"

namespace Kyb
{
ProjectElementReference::~ProjectElementReference() = default;

bool ProjectElementReference::operator==(const NotificationObject& other) const
{
  const auto* reference = dynamic_cast<const ProjectElementReference*>(&other);
  return reference && isSameElement(*reference);
}

bool operator==(const NotificationObject& object, const ProjectElementReference& reference)
{
  return reference == object;
}

ProjectElementInterface::~ProjectElementInterface() = default;

void ProjectElementInterface::aboutToDelete(const std::vector<std::shared_ptr<ProjectElementReference>>&) {}

void ProjectElementInterface::aboutToDeleteInStage(const std::vector<StageElementReference>&) {}

void ProjectElementInterface::changed(const std::vector<std::shared_ptr<ProjectElementReference>>&) {}

void ProjectElementInterface::changedInStage(const std::vector<StageElementReference>&) {}

} // namespace Kyb
