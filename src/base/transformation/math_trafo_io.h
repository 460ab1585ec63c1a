#pragma once

#include "transformation_global.h"

#include "kyb_object.h"
#include "math_transformation.h"

namespace Kyb
{
// The last and the global transformation of a measurement, each with a
// validity flag, in a ".trafo" file of its own; also exported as text.
class KYBTRANSFORMATION_EXPORT LastAndGlobalTransformation : public Object
{
public:
  static const char* const FILE_TYPE;

  LastAndGlobalTransformation(const Transformation& last, bool lastValid, const Transformation& global,
                              bool globalValid);
  LastAndGlobalTransformation(const LastAndGlobalTransformation&) = delete;
  LastAndGlobalTransformation& operator=(const LastAndGlobalTransformation&) = delete;
  ~LastAndGlobalTransformation() override;

  bool isLastTransformationValid() const { return m_lastValid; }
  bool isGlobalTransformationValid() const { return m_globalValid; }
  const Transformation& getLastTransformation() const { return m_last; }
  const Transformation& getGlobalTransformation() const { return m_global; }

  // Both sections, whatever the validity flags say.
  bool exportASCII(const QString& fileName, ErrorLog* log) const;

  QString getFileNameExtension() const override;
  const char* getMagicKey() const override;
  // A file that cannot be read completely leaves all four fields unchanged.
  bool loadStream(std::istream* stream, ErrorLog* log, int param1, int param2) override;
  bool saveStream(std::ostream* stream, ErrorLog* log, int param1, int param2) override;

private:
  Transformation m_last;
  bool m_lastValid;
  Transformation m_global;
  bool m_globalValid;
};

} // namespace Kyb
