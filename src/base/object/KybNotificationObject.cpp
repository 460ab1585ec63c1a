#include "KybNotificationObject.h"

#include "kyb_error.h"
#include "kyb_tobject.h"

namespace Kyb
{
ChangeSpecification::ChangeSpecification() : m_flags(FLAG_COUNT) {}

void ChangeSpecification::checkFlagInternal(const ChangeSpecification_t& flag) const
{
  if (flag < 0 || flag >= m_flags.size())
    KYB_PROG_ERROR("Invalid number initialized flags");
}

void ChangeSpecification::setFlag(const ChangeSpecification_t& flag, bool value)
{
  checkFlagInternal(flag);
  m_flags.setBit(flag, value);
}

bool ChangeSpecification::getFlag(const ChangeSpecification_t& flag) const
{
  checkFlagInternal(flag);
  return m_flags.testBit(flag);
}

void ChangeSpecification::resetFlag(const ChangeSpecification_t& flag)
{
  checkFlagInternal(flag);
  m_flags.clearBit(flag);
}

void ChangeSpecification::resetAllFlags()
{
  m_flags.fill(false);
}

bool ChangeSpecification::hasChangedFlags() const
{
  return m_flags.count(true) > 0;
}

bool ChangeSpecification::getChangedFlags(std::set<ChangeSpecification_t>* flags) const
{
  flags->clear();
  for (int flag = 0; flag < m_flags.size(); ++flag)
    if (m_flags.testBit(flag))
      flags->insert(ChangeSpecification_t(flag));
  return !flags->empty();
}

Notification::Notification(const Notification_t& type, const ChangeSpecification& changes,
                           const std::vector<StageIdentifier>& stages)
    : m_type(type),
      m_changes(changes),
      m_stages(stages)
{}

NotificationObject::~NotificationObject() = default;

void NotificationObject::registerDependingObject(TObject* object)
{
  if (!m_dependingObjects.contains(object))
    m_dependingObjects.append(object);
}

void NotificationObject::deregisterDependingObject(TObject* object)
{
  m_dependingObjects.removeOne(object);
}

bool NotificationObject::notify(const std::vector<Notification>& notifications) const
{
  // A snapshot: a handler that (de)registers objects must not break the walk.
  const QList<TObject*> dependingObjects = m_dependingObjects;
  bool changed = false;
  for (TObject* object : dependingObjects)
    changed = object->handleNotifications(notifications) || changed;
  return changed;
}

} // namespace Kyb
