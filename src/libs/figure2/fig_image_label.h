#pragma once

#include "BaVec3d.h"
#include "fig_label.h"
#include "fig_transformation.h"

#include <cfloat>
#include <map>
#include <memory>

namespace Kyb
{
class TokenContainer;
} // namespace Kyb

namespace Kyb::Fig2
{
class ImageBase;
class ImageDataObject;
class ImageLabel;

// Makes the image labels of one label type. Creators register themselves on
// construction; the registry, keyed by the type code that figure streams
// store, lets a reader make labels of kinds it does not know itself.
class KYBFIGURE2_EXPORT ImageLabelCreator
{
public:
  enum Type_t : std::uint32_t
  {
    UNKNOWN = 0,
    POINT = 1,
    LINE = 2,
    ANGLE = 3,
    DISPLACEMENT_FIELD = 4,
    IMPORTED_IMAGE_DATA = 5,
    INFO_LABEL = 6,
    STRAIN_GRID = 7,
    STRAIN_SECTION = 8,
    STAGE_POINT = 9,
    DOF_ORIGIN = 10
  };
  using Registry = std::map<Type_t, ImageLabelCreator*>;

  ImageLabelCreator(const ImageLabelCreator&) = delete;
  ImageLabelCreator& operator=(const ImageLabelCreator&) = delete;
  virtual ~ImageLabelCreator();

  virtual ImageLabel* create() const = 0;
  virtual QString getDescription() const = 0;

  Type_t getLabelType() const { return m_type; }

  static const Registry& getCreators() { return _creators; }
  static ImageLabel* create(Type_t type);
  // An image label record: a type block, then the label itself.
  static void save(Kyb::IO::OutStream& stream, const ImageLabel* label);
  static ImageLabel* load(Kyb::IO::InStream& stream);
  static QString getLabelTypeId(Type_t type);
  static Type_t parseLabelTypeId(const QString& id);
  static void destroyCreators();

protected:
  explicit ImageLabelCreator(Type_t type);

private:
  Type_t m_type;
  static Registry _creators;
};

// A figure label that belongs to one element of the data shown in an image:
// it draws that element into the connected image and, like every label, a
// text box tied to the image point it describes.
class KYBFIGURE2_EXPORT ImageLabel : public LabelBase
{
public:
  using DrawingPriority_t = std::int32_t;

  static const char* const PARAM_LABEL_VISIBLE;
  static const char* const PARAM_IMAGE_ELEMENT_ID;
  static const Kyb::BaVec3d<double> INVALID_POINT;
  static const Kyb::BaVec3d<double> INVALID_CONNECTOR_POINT;
  static constexpr double INVALID_VALUE = DBL_MAX;
  static constexpr double INTERSECTION_TOLERANCE = 1.0;
  static const Kyb::Color HIGHLIGHTED_COLOR;

  ~ImageLabel() override;

  ImageLabelCreator::Type_t getLabelType() const { return m_labelType; }
  const QString& getImageElementId() const { return m_imageElementId; }
  void setImageElementId(const QString& id) { m_imageElementId = id; }
  bool getHighlighted() const { return m_highlighted; }
  void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
  const Kyb::TokenContainer* getTokenContainer() const { return m_tokenContainer.get(); }
  // Takes the container over and deletes the old one.
  void setTokenContainer(Kyb::TokenContainer* container);
  bool getLabelVisible() const { return hasLabel() && m_labelVisible; }
  void setLabelVisible(bool visible);

  unsigned int getEstimatedObjectSize() const override;
  void load(Kyb::IO::InStream& stream, int arg1, int arg2) override;
  void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const override;
  std::istream& loadFromStream(std::istream& in) override;
  std::ostream& saveToStream(std::ostream& out) const override;
  QString getParameterString() const override;
  void createFromParameterString(QString& parameters) override;
  bool draw(const FigureTokenInterface* tokens, Painter& painter, int pass) const override;
  bool computeConnectorPoints(const Connector* connector, const FigureTokenInterface* tokens,
                              Kyb::BaVec2d<double>* start, Kyb::BaVec2d<double>* end) const override;
  void computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) override;
  bool canLinkTo3D() const override { return true; }
  bool hasLegendData() const override { return false; }

  virtual bool hasLabel() const { return true; }
  virtual DrawingPriority_t getDrawingPriority() const { return 500; }
  // A token source of the label's own; null here.
  virtual const Kyb::TokenInterface* getTokenInterface() const { return nullptr; }
  // The object point the label describes; INVALID_POINT when there is none.
  virtual Kyb::BaVec3d<double> getConnectorPoint() const = 0;
  virtual void getLegendData(Kyb::Legend2::Data* data) const;
  virtual void getHistogramData(double minimum, double maximum, Kyb::Legend2::HistogramData* histogram) const;

  // Whether the text box is drawn: the label shows its text and either its
  // connector is visible or it has nothing to connect to.
  bool isLabelDrawn(const FigureTokenInterface* tokens) const;
  bool drawLabel(const FigureTokenInterface* tokens, Painter& painter, int pass) const;
  // Draws the image-side part into the connected image; true when finished.
  bool drawElement(const FigureTokenInterface* tokens, Painter& painter, int pass) const;
  // Hit test of the image-side part at a point in figure coordinates.
  bool intersectsImageElement(const FigureTokenInterface* tokens, const Kyb::BaVec2d<double>& point) const;

protected:
  explicit ImageLabel(ImageLabelCreator::Type_t type);
  ImageLabel(const ImageLabel& other);

  bool getDrawUnconnected() const override { return false; }
  std::uint32_t getTokenModifiedCounter(const FigureTokenInterface* tokens, const QString& name) const override;
  bool resolveToken(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens, const QString& name,
                    Kyb::Value* value) override;
  static bool isValidPoint(const Kyb::BaVec3d<double>& point) { return point.x != INVALID_POINT.x; }
  // The first image element this label points at; null when there is none.
  const ImageBase* getConnectedImage() const;

  virtual bool intersectsImageElement(const Kyb::BaVec2d<double>& point, const Transformation* transformation,
                                      const Rotation& rotation) const = 0;
  virtual bool drawImageElement(Painter& painter, const Transformation* transformation, const Rotation& rotation,
                                int pass) const = 0;

private:
  // The label's frozen tokens, else those the application gives for its image element.
  const Kyb::TokenInterface* getTokenSource() const;
  // Runs `use` with the label's image, the image data and its transformation
  // when all three exist; `fallback` otherwise.
  template <typename Use>
  bool withImageTransformation(const FigureTokenInterface* tokens, bool fallback, Use&& use) const;

  ImageLabelCreator::Type_t m_labelType;
  bool m_labelVisible = true;
  bool m_highlighted = false;
  QString m_imageElementId;
  std::unique_ptr<Kyb::TokenContainer> m_tokenContainer;
  mutable std::uint32_t m_elementDrawn = 0;
  mutable std::int32_t m_elementDrawnPass = 0;
};

// Maps object points straight into figure coordinates of an image element,
// through the transformation of the image data it shows.
class KYBFIGURE2_EXPORT ImageLabelTransformation : public Transformation
{
public:
  ImageLabelTransformation(const ImageBase* image, const Transformation* inner);
  ~ImageLabelTransformation() override;

  Transformation* copy() const override;
  Kyb::Transformation getTransformation() const override;
  bool computeImagePoint(const BaVec3d<double>& objectPoint, BaVec2d<double>* imagePoint) const override;
  bool computeImagePoints(const BaVec3d<double>& first, const BaVec3d<double>& second, BaVec2d<double>* firstImage,
                          BaVec2d<double>* secondImage) const override;

private:
  const ImageBase* m_image;
  const Transformation* m_inner;
};

// The label of an image data object imported with the image; the object
// travels with the label.
class KYBFIGURE2_EXPORT ImageDataObjectLabel : public ImageLabel
{
public:
  ImageDataObjectLabel();
  ImageDataObjectLabel(const ImageDataObjectLabel& other);
  ~ImageDataObjectLabel() override;

  ImageDataObject* getImageDataObject() const { return m_object.get(); }

  Element* copy() const override { return new ImageDataObjectLabel(*this); }
  void load(Kyb::IO::InStream& stream, int arg1, int arg2) override;
  void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const override;
  Kyb::BaVec3d<double> getConnectorPoint() const override { return INVALID_POINT; }

protected:
  bool intersectsImageElement(const Kyb::BaVec2d<double>&, const Transformation*, const Rotation&) const override
  {
    return false;
  }
  bool drawImageElement(Painter&, const Transformation*, const Rotation&, int) const override { return true; }

private:
  std::unique_ptr<ImageDataObject> m_object;
};

class KYBFIGURE2_EXPORT ImageDataObjectLabelCreator : public ImageLabelCreator
{
public:
  ImageDataObjectLabelCreator();
  ~ImageDataObjectLabelCreator() override;

  ImageLabel* create() const override { return new ImageDataObjectLabel; }
  QString getDescription() const override;
};

} // namespace Kyb::Fig2
