#pragma once

#include "fig_area.h"
#include "fig_coordinate_system.h"
#include "fig_image_data_visualisation.h"
#include "fig_image_label.h"

#include "leg_legend.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace Kyb::Fig2
{
class ImageData;
class ImageDataObject;
class Label;
class Transformation;

// A figure element that shows the image (or recorded figure) behind a token,
// scaled into its frame, with the overlay objects of the image data and a
// coordinate-system overlay on top.
class KYBFIGURE2_EXPORT ImageBase : public AlignedElement
{
public:
  enum OverlayMode : std::uint32_t
  {
    OVERLAY_BOTH = 0,
    OVERLAY_IMAGE = 1,
    OVERLAY_ONLY = 2
  };

  static const char* const PARAM_TOKEN;
  static const char* const PARAM_IMAGE_CONVERSION;
  static const char* const PARAM_OVERLAY_MODE;
  static const char* const PARAM_IMAGE_COORD_SYSTEM;
  static const char* const PARAM_VISUALISATIONS;
  static const char* const PARAM_IMAGE_BACKGROUND_COLOR;
  static const char* const PARAM_USE_IMAGE_BACKGROUND_COLOR;
  static const char* const TOKEN_IMAGE_NAME;
  static const char* const TOKEN_IMAGE_VECTOR_MODE;
  static const char* const TOKEN_IMAGE_VECTOR_COMBINED;
  static const char* const TOKEN_IMAGE_VECTOR_FILTER;

  ~ImageBase() override;

  const QString& getToken() const { return m_token; }
  void setToken(const QString& token);
  const CoordinateSystem& getCoordinateSystem() const { return m_coordinateSystem; }
  void setCoordinateSystem(const CoordinateSystem& system);
  const ImageConversion& getImageConversion() const { return m_imageConversion; }
  void setImageConversion(const ImageConversion& conversion);
  OverlayMode getOverlayMode() const { return m_overlayMode; }
  void setOverlayMode(OverlayMode mode);
  const Kyb::Color& getImageBackgroundColor() const { return m_backgroundColor; }
  void setImageBackgroundColor(const Kyb::Color& color);
  bool getUseImageBackgroundColor() const { return m_useBackgroundColor; }
  void setUseImageBackgroundColor(bool use);
  const Legend2::Legend* getComputedLegend() const { return &m_computedLegend; }
  const Legend2::Data* getComputedLegendData() const { return &m_computedLegendData; }
  const QStringList& getImportedMeasurements() const { return m_importedMeasurements; }
  const QStringList& getImportedVectorFields() const { return m_importedVectorFields; }

  // "both", "image", "overlay"; empty for other values.
  static QString getOverlayModeParameter(std::uint32_t mode);
  // The entry of the id, else the default entry "", else a default.
  ImageDataVisualisation getVisualisation(const QString& id) const;
  void setVisualisation(const QString& id, const ImageDataVisualisation& visualisation);
  // Settings new labels of a label type take over, as the label's text form.
  bool getImageLabelConfiguration(ImageLabel* label) const;
  void setImageLabelConfiguration(const ImageLabel* label);
  // Appends the image labels that point at this element, in connector order.
  void collectImageLabels(std::vector<ImageLabel*>* labels) const;

  // The text labels of the figure that point at a connector point.
  static void collectLabelsWithConnectors(const Figure* figure, std::vector<const Label*>* labels);
  // Draws the connector lines of those labels that touch the image element;
  // true when at least one was drawn.
  static bool drawLabelConnectors(Painter& painter, const ImageBase* image, const std::vector<const Label*>& labels);

  Kyb::BaVec2d<double> computeImageDrawingOrigin() const;
  Kyb::BaVec2d<double> computeImageDrawingSize() const;
  Kyb::BaVec2d<double> getFigurePoint(const Kyb::BaVec2d<double>& imagePoint) const;
  Kyb::BaVec2d<double> getImagePoint(const Kyb::BaVec2d<double>& figurePoint) const;

  unsigned int getEstimatedObjectSize() const override;
  bool isTokenUsed(const QString& token) const override { return token == m_token; }
  bool isDataValid(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) const override;
  void load(Kyb::IO::InStream& stream, int arg1, int arg2) override;
  void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const override;
  std::istream& loadFromStream(std::istream& in) override;
  std::ostream& saveToStream(std::ostream& out) const override;
  QString getParameterString() const override;
  void createFromParameterString(QString& parameters) override;
  bool dragPointMove(unsigned int index, const Kyb::BaVec2d<double>& position) override;
  bool draw(const FigureTokenInterface* tokens, Painter& painter, int step) const override;
  bool hasMaximize() const override { return true; }
  bool hasLegendData() const override { return true; }
  bool getLegendData(const FigureTokenInterface* tokens, Legend2::Legend* legend, Legend2::Data* data,
                     bool* toleranceMode, Legend2::ToleranceParams* tolerances, Legend2::HistogramData* histogram,
                     bool* mergeable) const override;
  void computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) override;
  std::pair<Kyb::BaVec2d<double>, Kyb::BaVec2d<double>> getInnerOriginBounds() const override;

protected:
  explicit ImageBase(Type_t type);
  ImageBase(const ImageBase& other);

  Kyb::BaVec2d<double> getInnerElementSize() const override;

private:
  virtual void drawImageBackground(Painter& painter, const Kyb::BaVec2d<double>& origin,
                                   const Kyb::BaVec2d<double>& size) const;

  void computeScaling();
  // Returns the block version.
  std::uint32_t loadFirstBlock(Kyb::IO::InStream& stream);
  void drawErrorMessage(const QString& text, Painter& painter) const;
  void drawUnavailable(const QString& text, Painter& painter) const;
  bool drawImage(const FigureTokenInterface* tokens, const ImageData* data, Painter& painter, int pass) const;
  void drawImageDataObject(Painter& painter, const ImageDataObject* object, const Transformation* transformation,
                           unsigned int step) const;

  QString m_token;
  CoordinateSystem m_coordinateSystem;
  ImageConversion m_imageConversion;
  OverlayMode m_overlayMode = OVERLAY_BOTH;
  std::map<QString, ImageDataVisualisation> m_visualisations;
  int m_dataModifiedCounter = -1;
  bool m_dataAvailable = false;
  Legend2::Legend m_computedLegend;
  Legend2::Data m_computedLegendData;
  Kyb::BaVec2d<double> m_imageSize{0.0, 0.0};
  std::map<ImageLabelCreator::Type_t, QString> m_labelConfigurations;
  QStringList m_importedMeasurements;
  QStringList m_importedVectorFields;
  Kyb::Color m_backgroundColor{255, 255, 255};
  bool m_useBackgroundColor = false;
};

// The image element.
class KYBFIGURE2_EXPORT Image : public ImageBase
{
public:
  Image();
  Image(const Image& other);
  ~Image() override;

  Element* copy() const override { return new Image(*this); }
  std::istream& loadFromStream(std::istream& in) override;
  std::ostream& saveToStream(std::ostream& out) const override;
};

} // namespace Kyb::Fig2
