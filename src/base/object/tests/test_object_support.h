#pragma once

// Data objects that record what the object tree does to them.

#include "KybNotificationObject.h"
#include "kyb_tobject.h"

#include <QStringList>

namespace TestSupport
{
// Receives notifications with a fixed answer and logs tree events by name.
class RecordingObject : public Kyb::TObject
{
public:
  RecordingObject(QStringList* log, QString name, bool answer = false)
      : m_log(log),
        m_name(std::move(name)),
        m_answer(answer)
  {}
  ~RecordingObject() override
  {
    deinitializeTObject();
    if (m_log)
      m_log->append(QStringLiteral("deleted ") + m_name);
  }

  bool handleNotifications(const std::vector<Kyb::Notification>& notifications) override
  {
    received = notifications;
    if (m_log)
      m_log->append(QStringLiteral("handled ") + m_name);
    return m_answer;
  }

  std::vector<Kyb::Notification> received;

protected:
  void registerChild(Kyb::TObject* child) override
  {
    if (m_log)
      m_log->append(QStringLiteral("register at ") + m_name);
    TObject::registerChild(child);
  }
  void deregisterChild(Kyb::TObject* child) override
  {
    if (m_log)
      m_log->append(QStringLiteral("deregister at ") + m_name);
    TObject::deregisterChild(child);
  }

private:
  QStringList* m_log;
  QString m_name;
  bool m_answer;
};

// Logs when its object is torn down and whether the object still has its parent then.
class LoggingNotifier : public Kyb::TObjectDestroyNotifier
{
public:
  LoggingNotifier(Kyb::TObject* object, QStringList* log, QString name)
      : TObjectDestroyNotifier(object),
        m_log(log),
        m_name(std::move(name))
  {}
  void objectDestroyed() override
  {
    m_log->append(QStringLiteral("notified ") + m_name + (getWatchedObject()->getParent() ? " in tree" : ""));
  }

private:
  QStringList* m_log;
  QString m_name;
};
} // namespace TestSupport
