#pragma once

#include "KybCALBase.h"

#include "kyb_script_object_kinds.h"
#include "token_interface.h"

#include <QString>
#include <vector>

namespace Kyb
{
namespace Cal
{
// Script objects of a calibration's object and observation points.
class KYBCALIBRATION_EXPORT CalibrationObjectPointsSO : public IndexContainerScriptObject
{
public:
  CalibrationObjectPointsSO(TokenInterface* tokenInterface, Calibration* calibration);
  ~CalibrationObjectPointsSO() override;

  IndexIdentifier getIndexByName(const QString& name) const override;
  QString getNameFromIndex(const IndexIdentifier& index) const override;

private:
  Calibration* m_calibration;
};

class KYBCALIBRATION_EXPORT CalibrationObservPointsSO : public IndexContainerScriptObject
{
public:
  CalibrationObservPointsSO(TokenInterface* tokenInterface, Calibration* calibration);
  ~CalibrationObservPointsSO() override;

  IndexIdentifier getIndexByName(const QString& name) const override;
  QString getNameFromIndex(const IndexIdentifier& index) const override;

private:
  Calibration* m_calibration;
};

// Token interfaces of the calibration's members. Each kind keeps one table from
// token name to code, filled once by InitLibrary.
namespace CalNS
{
class KYBCALIBRATION_EXPORT CameraTokenInterface : public TokenInterface
{
public:
  explicit CameraTokenInterface(const Camera* camera);
  ~CameraTokenInterface() override;

  void getTokens(std::vector<TokenInfo>* tokens) const override;
  Value getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const override;

  static void fillNameTable();

private:
  const Camera* m_camera;
};

class KYBCALIBRATION_EXPORT ObjectPointsTokenInterface : public TokenInterface
{
public:
  explicit ObjectPointsTokenInterface(const Calibration* calibration);
  ~ObjectPointsTokenInterface() override;

  void getTokens(std::vector<TokenInfo>* tokens) const override;
  Value getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const override;

  static void fillNameTable();

private:
  const Calibration* m_calibration;
};

class KYBCALIBRATION_EXPORT ObservPointsTokenInterface : public TokenInterface
{
public:
  explicit ObservPointsTokenInterface(const Calibration* calibration);
  ~ObservPointsTokenInterface() override;

  void getTokens(std::vector<TokenInfo>* tokens) const override;
  Value getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const override;

  static void fillNameTable();

private:
  const Calibration* m_calibration;
};

class KYBCALIBRATION_EXPORT ScaleBarTokenInterface : public TokenInterface
{
public:
  explicit ScaleBarTokenInterface(const ScaleBar* bar);
  ~ScaleBarTokenInterface() override;

  void getTokens(std::vector<TokenInfo>* tokens) const override;
  Value getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const override;

  static void fillNameTable();

private:
  const ScaleBar* m_bar;
};
} // namespace CalNS
} // namespace Cal
} // namespace Kyb
