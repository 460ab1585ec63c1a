#pragma once

#include "KybCALBase.h"

#include "kyb_tobject.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace Kyb
{
namespace Cal
{
// Scale bar.
class KYBCALIBRATION_EXPORT ScaleBar : public TObject
{
public:
  enum ScaleBar_t : std::uint32_t
  {
    CODED = 0,
    UNCODED = 1
  };
  struct DistanceEntry
  {
    double value = -1.0;
    double weight = -1.0;
    double error = 0.0;
    bool selected = false;
  };

  ScaleBar();
  ScaleBar(const QString& name, int coded1, int coded2, double nominalLength, double weight, double expCoeff,
           double temperature);
  ScaleBar(const QString& name, int coded1, int coded2, double codedHeight, double symUncodedDistance,
           unsigned int numberOfPoints, double expCoeff, double temperature);
  ScaleBar(const ScaleBar& other);
  ScaleBar& operator=(const ScaleBar& other);
  ~ScaleBar() override;

  const QString& getName() const { return m_name; }
  void setName(const QString& name);
  ScaleBar_t getType() const { return m_type; }
  void setType(ScaleBar_t type);
  int getCoded1() const { return m_coded1; }
  void setCoded1(int id) { m_coded1 = id; }
  int getCoded2() const { return m_coded2; }
  void setCoded2(int id) { m_coded2 = id; }
  bool isBlocked() const { return m_blocked; }
  void setBlocked(bool blocked) { m_blocked = blocked; }
  bool isSelected() const { return m_selected; }
  void setSelected(bool selected) { m_selected = selected; }
  double getTemperature() const { return m_temperature; }
  void setTemperature(double temperature) { m_temperature = temperature; }
  double getExpCoeff() const { return m_expCoeff; }
  void setExpCoeff(double expCoeff) { m_expCoeff = expCoeff; }

  double getValue() const;
  void setValue(double value);
  double getWeight() const;
  void setWeight(double weight);
  double getError() const;
  void setError(double error);
  double getValue(unsigned int i, unsigned int j) const;
  void setValue(unsigned int i, unsigned int j, double value);
  double getWeight(unsigned int i, unsigned int j) const;
  void setWeight(unsigned int i, unsigned int j, double weight);
  double getError(unsigned int i, unsigned int j) const;
  void setError(unsigned int i, unsigned int j, double error);
  bool isSelected(unsigned int i, unsigned int j) const;
  void setSelected(unsigned int i, unsigned int j, bool selected);

  double correctTemperature(double length, double temperature) const;
  unsigned int getNumberOfPoints() const { return static_cast<unsigned int>(m_pointIds.size()); }
  int getId(unsigned int index) const;
  void setId(unsigned int index, int id);
  double getPointPos(unsigned int index) const;
  void setPointPos(unsigned int index, double position);
  bool getOutermostValidPoints(unsigned int* first, unsigned int* last) const;
  unsigned int getNumberOfIdentifiedValues() const;
  unsigned int getNumberOfVDIIndices() const;
  bool getVDIIndex(unsigned int n, unsigned int* i, unsigned int* j) const;
  void resetAllErrors();
  void setNumberOfPoints(unsigned int n);

  bool isSymetric() const { return m_symmetric; }
  double getSymUncodedDistance() const { return m_symUncodedDistance; }
  void setSymUncodedDistance(double distance);
  double getCodedPosition1() const { return m_symUncodedDistance; }
  double getCodedPosition2() const { return m_codedPosition2; }
  void setCodedPositions(double p1, double p2);
  double getCodedHeight() const { return m_codedHeight; }
  void setCodedHeight(double height) { m_codedHeight = height; }

  Calibration* getCalibration() { return m_calibration; }
  const Calibration* getCalibration() const { return m_calibration; }
  const ScaleBar* getCopyFromScaleBar() const { return m_copyFrom; }
  std::uint64_t getCopyFromSequence() const { return m_copyFromSequence; }
  void setCalibration(Calibration* calibration);
  void removeCalibration();
  std::uint64_t getCreationSequence() const { return m_creationSequence; }

  static void getAllElementTokens(std::vector<TokenInfo>* tokens, bool distanceTable);
  static void getAllElementTokensWithIndex(std::vector<TokenInfo>* tokens, bool distanceTable);

private:
  friend class Calibration;

  void createScriptObject();
  void resizeTable(unsigned int rows);

  QString m_name;
  ScaleBar_t m_type = CODED;
  int m_coded1 = -1;
  int m_coded2 = -1;
  bool m_blocked = true;
  bool m_selected = false;
  double m_temperature = 20.0;
  double m_expCoeff = 0.0;
  unsigned int m_rows = 0;
  std::vector<DistanceEntry> m_table;
  std::vector<int> m_pointIds;
  bool m_symmetric = true;
  double m_symUncodedDistance = 41.5;
  double m_codedPosition2 = 0.0;
  double m_codedHeight = 0.0;
  Calibration* m_calibration = nullptr;
  const ScaleBar* m_copyFrom = nullptr;
  std::uint64_t m_copyFromSequence = 0;
  // Every constructor, copies included, draws a new number.
  std::uint64_t m_creationSequence = CalNS::nextCreationSequence();
};
} // namespace Cal
} // namespace Kyb
