#pragma once

#include "fig_global.h"
#include "fig_image_data_element.h"
#include "fig_image_data_visualisation.h"
#include "fig_point_mask.h"

#include "BaVec2d.h"
#include "leg_histogram.h"
#include "leg_legend.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace Kyb
{
class Image;
class ImageColor;
class TokenContainer;
class TokenInterface;
class Transformation;

namespace Cal
{
class Camera;
}

namespace Fig2
{
class Transformation;

// One named overlay of an image: drawn elements, drawing options, the point
// at which label connectors end and the tokens its labels show.
class KYBFIGURE2_EXPORT ImageDataObject
{
public:
  using ElementList = std::vector<std::unique_ptr<ImageDataElement>>;

  explicit ImageDataObject(const QString& id);
  ImageDataObject(const ImageDataObject& other);
  ImageDataObject& operator=(const ImageDataObject&) = delete;
  ~ImageDataObject();

  const QString& getId() const { return m_id; }
  void setConnectorPoint(const BaVec2d<double>& point) { m_connectorPoint = point; }
  const BaVec2d<double>& getConnectorPoint() const { return m_connectorPoint; }
  void setTokenInterface(const TokenInterface* tokens) { m_tokenInterface = tokens; }
  const TokenInterface* getTokenInterface() const { return m_tokenInterface; }
  // Owned from then on; the container held so far is deleted.
  void setTokenContainer(TokenContainer* container);
  const TokenContainer* getTokenContainer() const { return m_tokenContainer.get(); }
  void setDisplayText(const QString& text) { m_displayText = text; }
  const QString& getDisplayText() const { return m_displayText; }
  void setFiltered(bool filtered) { m_filtered = filtered; }
  bool isFiltered() const { return m_filtered; }
  void setCanBeConnectorTarget(bool on) { m_canBeConnectorTarget = on; }
  bool getCanBeConnectorTarget() const { return m_canBeConnectorTarget; }
  void setVisualisation(const ImageDataVisualisation& visualisation) { m_visualisation = visualisation; }
  const ImageDataVisualisation& getVisualisation() const { return m_visualisation; }
  void setLabelTemplateType(int type) { m_labelTemplateType = type; }
  int getLabelTemplateType() const { return m_labelTemplateType; }

  // Ownership passes to the object.
  void addElement(ImageDataElement* element);
  // Hands the element back to the caller; one the object does not hold is a programming error.
  void removeElement(ImageDataElement* element);
  void clearElements();
  // Resets filter, target flag, visualisation and label template type and deletes the elements.
  void clear();
  ElementList::const_iterator getElementBegin() const { return m_elements.begin(); }
  ElementList::const_iterator getElementEnd() const { return m_elements.end(); }

  unsigned int getNumberOfDrawSteps() const;
  // Draws every element with the visualisation the caller chose.
  void draw(const ImageDrawContext& context) const;
  bool hasArrows() const;
  // Scales the elements; the image data scales the connector point.
  void scale(double factor);

  void save(IO::OutStream* stream) const;
  void load(IO::InStream* stream);

private:
  void loadRecord(IO::InStream* stream);

  QString m_id;
  BaVec2d<double> m_connectorPoint{0.0, 0.0};
  const TokenInterface* m_tokenInterface = nullptr;
  std::unique_ptr<TokenContainer> m_tokenContainer;
  ElementList m_elements;
  QString m_displayText;
  bool m_filtered = false;
  bool m_canBeConnectorTarget = true;
  ImageDataVisualisation m_visualisation = ImageDataVisualisation::NONE;
  int m_labelTemplateType = -1;
};

// The content of one image in a figure: the image and its colour overlay
// (not owned), the transformation of 3D points into it, the named overlay
// objects, the point masks and the legend that colours drawn values.
class KYBFIGURE2_EXPORT ImageData
{
public:
  using ObjectMap = std::map<QString, std::unique_ptr<ImageDataObject>>;

  ImageData();
  ImageData(const Cal::Camera& camera, const Kyb::Transformation& orientation);
  // A deep copy without image and overlay.
  ImageData(const ImageData& other);
  ImageData& operator=(const ImageData&) = delete;
  ~ImageData();

  void setImage(const Kyb::Image* image) { m_image = image; }
  const Kyb::Image* getImage() const { return m_image; }
  void setOverlay(const Kyb::ImageColor* overlay) { m_overlay = overlay; }
  const Kyb::ImageColor* getOverlay() const { return m_overlay; }
  // Owned from then on; the transformation held so far is deleted.
  void setTransformation(Transformation* transformation);
  const Transformation* getTransformation() const { return m_transformation.get(); }
  void setHasCoordinateSystem(bool on) { m_hasCoordinateSystem = on; }
  bool getHasCoordinateSystem() const { return m_hasCoordinateSystem; }
  void setCanDrawLegendColors(bool on) { m_canDrawLegendColors = on; }
  bool getCanDrawLegendColors() const { return m_canDrawLegendColors; }

  void setLegendData(const Legend2::Legend& legend, const Legend2::Data& data);
  void setLegendData(const Legend2::Legend& legend, const Legend2::Data& data, const Legend2::HistogramData& histogram);
  // Copies the legend out when the legend data are valid; returns whether they are.
  bool getLegendData(Legend2::Legend* legend, Legend2::Data* data, Legend2::HistogramData* histogram = nullptr) const;

  // Ownership passes; an id already present is a programming error.
  void addObject(ImageDataObject* object);
  // Hands the object back to the caller; an unknown id is a programming error.
  ImageDataObject* removeObject(const QString& id);
  bool objectExists(const QString& id) const { return m_objects.count(id) != 0; }
  const ImageDataObject* getObject(const QString& id) const;
  ImageDataObject* getObject(const QString& id);
  ObjectMap::const_iterator getObjectBegin() const { return m_objects.begin(); }
  ObjectMap::const_iterator getObjectEnd() const { return m_objects.end(); }

  void addPointMask(const PointMask& mask) { m_pointMasks.push_back(mask); }
  const std::vector<PointMask>& getPointMasks() const { return m_pointMasks; }

  // Scales elements and connector points and wraps the transformation in a
  // scaling one, so 3D points map to the scaled image.
  void scale(double factor);
  // Deletes the objects, forgets image and overlay, empties the point masks
  // and invalidates the legend data.
  void clear();

  void save(IO::OutStream* stream) const;
  void load(IO::InStream* stream);

private:
  void loadRecord(IO::InStream* stream);
  void loadCameraPart(IO::InStream* stream, std::uint32_t headerVersion);

  const Kyb::Image* m_image = nullptr;
  const Kyb::ImageColor* m_overlay = nullptr;
  std::unique_ptr<Transformation> m_transformation;
  ObjectMap m_objects;
  std::vector<PointMask> m_pointMasks;
  bool m_hasCoordinateSystem = true;
  bool m_canDrawLegendColors = false;
  bool m_legendDataValid = false;
  Legend2::Legend m_legend;
  Legend2::Data m_legendData;
  Legend2::HistogramData m_histogram;
};

} // namespace Fig2
} // namespace Kyb
