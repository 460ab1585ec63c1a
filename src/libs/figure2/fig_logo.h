#pragma once

#include "fig_area.h"

namespace Kyb
{
class Image;

namespace Fig2
{
// A picture shown in an aligned area. The picture is loaded from its file
// once and from then on kept in the element and in figure files.
class KYBFIGURE2_EXPORT Logo : public AlignedElement
{
public:
  static const char* const PARAM_FILE_NAME;
  static const char* const PARAM_AUTO_COMPUTE;
  static const char* const PARAM_SCALE;
  static unsigned int _unique_id_counter;

  Logo();
  Logo(const Logo& other);
  ~Logo() override;

  const QString& getFileName() const { return m_fileName; }
  void setFileName(const QString& fileName);
  const Kyb::Image* getImage() const { return m_image; }
  // Takes the picture (null allowed) and a new cache id.
  void setImage(Kyb::Image* image);
  unsigned int getUniqueId() const { return m_uniqueId; }

  Element* copy() const override { return new Logo(*this); }
  unsigned int getEstimatedObjectSize() const override;
  bool isTokenUsed(const QString&) const override { return false; }
  void load(Kyb::IO::InStream& stream, int arg1, int arg2) override;
  void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const override;
  std::istream& loadFromStream(std::istream& in) override;
  std::ostream& saveToStream(std::ostream& out) const override;
  QString getParameterString() const override;
  void createFromParameterString(QString& parameters) override;
  bool draw(const FigureTokenInterface* tokens, Painter& painter, int step) const override;
  void computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) override;
  std::pair<Kyb::BaVec2d<double>, Kyb::BaVec2d<double>> getInnerOriginBounds() const override;

protected:
  Kyb::BaVec2d<double> getInnerElementSize() const override;

private:
  void drawPlaceholder(Painter& painter) const;
  void readImageBlock(Kyb::IO::InStream& stream);

  Kyb::Image* m_image = nullptr;
  QString m_fileName;
  unsigned int m_uniqueId;
};

} // namespace Fig2
} // namespace Kyb
