#pragma once

#include "fig_label.h"

#include <map>

namespace Kyb::Fig2
{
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

// A figure label that belongs to one element of the data shown in an image.
class KYBFIGURE2_EXPORT ImageLabel : public LabelBase
{
public:
  ~ImageLabel() override;

  ImageLabelCreator::Type_t getLabelType() const { return m_labelType; }

protected:
  explicit ImageLabel(ImageLabelCreator::Type_t type);
  ImageLabel(const ImageLabel& other);

private:
  ImageLabelCreator::Type_t m_labelType;
};

} // namespace Kyb::Fig2
