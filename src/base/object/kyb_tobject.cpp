#include "kyb_tobject.h"

#include "KybNotificationObject.h"
#include "kyb_error.h"
#include "kyb_script_object.h"
#include "kyb_tobject_meta_data.h"
#include "token_interface.h"

#include <utility>

namespace Kyb
{
TObject::TObject()
    : m_metaData(std::make_unique<TObjectMetaData>()),
      m_changeRecord(std::make_unique<ChangeSpecification>())
{}

TObject::TObject(const TObject&) : TObject() {}

TObject::~TObject()
{
  deinitializeTObject();
  delete m_tokenInterface;
  if (!m_scriptObjectIsReference)
    delete m_scriptObject;
  releaseNotificationObject();
}

void TObject::deinitializeTObject()
{
  // Notifiers may add further notifiers while they run: the count is read anew.
  for (qsizetype i = 0; i < m_destroyNotifiers.size(); ++i)
  {
    if (TObjectDestroyNotifier* notifier = m_destroyNotifiers[i])
    {
      notifier->objectDestroyed();
      delete notifier;
      m_destroyNotifiers[i] = nullptr;
    }
  }
  // A child's destructor takes it out of the list.
  while (!m_children.isEmpty())
    delete m_children.first();
  if (m_parent)
  {
    m_parent->deregisterChild(this);
    m_parent = nullptr;
  }
}

void TObject::setParent(TObject* parent)
{
  if (parent == m_parent)
    return;
  for (const TObject* ancestor = parent; ancestor; ancestor = ancestor->m_parent)
    if (ancestor == this)
      KYB_PROG_ERROR("object can not become a child of itself or of its descendants");
  if (m_parent)
    m_parent->deregisterChild(this);
  m_parent = parent;
  if (m_parent)
    m_parent->registerChild(this);
}

void TObject::registerChild(TObject* child)
{
  m_children.append(child);
}

void TObject::deregisterChild(TObject* child)
{
  if (!m_children.removeOne(child))
    KYB_PROG_ERROR("invalid child for deregister");
}

void TObject::addDestroyNotifierObj(TObjectDestroyNotifier* notifier)
{
  m_destroyNotifiers.append(notifier);
}

void TObject::setTokenInterface(TokenInterface* tokenInterface)
{
  if (tokenInterface == m_tokenInterface)
    return;
  delete m_tokenInterface;
  m_tokenInterface = tokenInterface;
}

TokenInterface* TObject::takeTokenInterface()
{
  return std::exchange(m_tokenInterface, nullptr);
}

void TObject::assignScriptObject(ScriptObject* scriptObject, bool isReference)
{
  if (m_scriptObject && scriptObject)
    KYB_PROG_ERROR("You can not set script objects twice");
  m_scriptObject = scriptObject;
  m_scriptObjectIsReference = isReference;
}

void TObject::setScriptObject(ScriptObject* scriptObject)
{
  assignScriptObject(scriptObject, false);
}

void TObject::setScriptObjectReference(ScriptObject* scriptObject)
{
  assignScriptObject(scriptObject, true);
}

void TObject::destroyScriptObject()
{
  if (!m_scriptObjectIsReference)
    delete m_scriptObject;
  m_scriptObject = nullptr;
}

// Another object may have taken the notification object over meanwhile; only
// a link that still names this object is cut.
void TObject::releaseNotificationObject()
{
  if (const auto current = m_notificationObject.lock(); current && current->getReferencedObject() == this)
    current->setReferencedObject(nullptr);
  m_notificationObject.reset();
}

void TObject::setNotificationObject(std::shared_ptr<NotificationObject> notificationObject)
{
  if (m_notificationObject.lock() == notificationObject)
    return;
  releaseNotificationObject();
  m_notificationObject = notificationObject;
  if (notificationObject)
    notificationObject->setReferencedObject(this);
}

bool TObject::sendNotifications(const std::vector<Notification>& notifications) const
{
  const std::shared_ptr<NotificationObject> sender = m_notificationObject.lock();
  if (!sender || notifications.empty())
    return false;
  std::vector<Notification> sent = notifications;
  for (Notification& notification : sent)
    notification.setNotificationObject(sender);
  return sender->notify(sent);
}

bool TObject::handleNotifications(const std::vector<Notification>&)
{
  return false;
}

TObjectDestroyNotifier::TObjectDestroyNotifier(TObject* object) : m_object(object)
{
  if (m_object)
    m_object->addDestroyNotifierObj(this);
}

TObjectDestroyNotifier::~TObjectDestroyNotifier() = default;

} // namespace Kyb
