#pragma once

#include "BaVec2d.h"
#include "BaVec3d.h"
#include "fig_global.h"
#include "fig_image_data_visualisation.h"
#include "fig_image_label.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace Kyb
{
class TokenInterface;

namespace Fig2
{
class Element;
class Figure;

// The application's answers about the measured content of images, and the
// notices the figure library gives it about image labels. Figures register
// with the interface they use, so that a deleted measurement can take its
// labels out of all of them and a destroyed interface detaches itself.
class KYBFIGURE2_EXPORT ImageInterface
{
public:
  ImageInterface() = default;
  ImageInterface(const ImageInterface&) = delete;
  ImageInterface& operator=(const ImageInterface&) = delete;
  virtual ~ImageInterface();

  // The ids of the image elements available for the image behind the token.
  virtual QStringList getImageElements(const QString& imageToken) const;
  // Kept for the host's vtable layout; nothing calls it.
  virtual void reserved() const;
  virtual ImageLabelCreator::Type_t getImageLabelType(const QString& imageElementId) const = 0;
  virtual bool updateImageElement(ImageLabel* label) const;
  virtual bool configureImageLabel(ImageLabel* label) const;
  virtual void importImageElementVisualisation(ImageLabel* label, const ImageDataVisualisation& visualisation) const;
  virtual const Kyb::TokenInterface* getTokenInterface(const QString& imageElementId) const;
  virtual ImageDataVisualisation getVisualisation(const QString& imageElementId) const;
  virtual bool getObjectPoint(const QString& imageElementId, const Kyb::BaVec2d<double>& imagePoint,
                              Kyb::BaVec3d<double>* objectPoint) const;
  virtual void measurementsChanged(const QString& imageToken);

  // The interface of the figure the element belongs to; null without one.
  static ImageInterface* getInterface(const Element* element);

  void registerFigureForUpdate(Figure* figure);
  void unregisterFigureForUpdate(Figure* figure);
  // Removes the labels of the image element from every registered figure;
  // true when any label was removed.
  bool measurementDeleted(const QString& name);

private:
  std::vector<Figure*> m_figures;
  bool m_destroying = false;
};

} // namespace Fig2
} // namespace Kyb
