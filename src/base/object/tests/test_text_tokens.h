#pragma once

// A token interface that knows a fixed set of texts and records its deletion.

#include "token_identifier.h"
#include "token_info.h"
#include "token_interface.h"

#include <map>

namespace TestSupport
{
class NamedEntry : public Kyb::ChangeLog::LogEntry
{
public:
  static LogEntry created(const QString& name)
  {
    return elementCreated(QStringLiteral("test"), Kyb::ChangeLog::VersionNumber::version620(1), name);
  }
};

using Texts = std::map<QString, QString>;

// Like some real interfaces it replaces the descriptions it is given instead
// of appending to them.
class TextTokens : public Kyb::TokenInterface
{
public:
  explicit TextTokens(Texts texts, bool* deleted = nullptr) : m_texts(std::move(texts)), m_deleted(deleted) {}
  ~TextTokens() override
  {
    if (m_deleted)
      *m_deleted = true;
  }

  void getTokens(std::vector<Kyb::TokenInfo>* tokens) const override
  {
    tokens->clear();
    for (const auto& entry : m_texts)
    {
      Kyb::TokenInfo info;
      info.token = entry.first;
      tokens->push_back(info);
    }
  }
  Kyb::Value getValue(QString name, const Kyb::IndexIdentifier&, const Kyb::StageIdentifier&) const override
  {
    const auto text = m_texts.find(name);
    return text == m_texts.end() ? Kyb::Value::UNKNOWN : Kyb::Value(text->second);
  }
  Kyb::ChangeLog::Log getTokenChangeLog() const override
  {
    Kyb::ChangeLog::Log log;
    for (const auto& entry : m_texts)
      log.addEntry(NamedEntry::created(entry.first));
    return log;
  }

private:
  Texts m_texts;
  bool* m_deleted;
};

} // namespace TestSupport
