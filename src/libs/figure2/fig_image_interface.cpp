#include "fig_image_interface.h"

#include "fig_figure.h"
#include "kyb_error.h"

#include <algorithm>
#include <memory>

namespace Kyb::Fig2
{

ImageInterface::~ImageInterface()
{
  m_destroying = true;
  const std::vector<Figure*> figures = m_figures;
  for (Figure* figure : figures)
  {
    if (figure->getImageInterface() == this)
      figure->setImageInterface(nullptr);
  }
}

QStringList ImageInterface::getImageElements(const QString&) const
{
  return {};
}

void ImageInterface::reserved() const {}

bool ImageInterface::updateImageElement(ImageLabel*) const
{
  return false;
}

bool ImageInterface::configureImageLabel(ImageLabel*) const
{
  return false;
}

void ImageInterface::importImageElementVisualisation(ImageLabel*, const ImageDataVisualisation&) const {}

const Kyb::TokenInterface* ImageInterface::getTokenInterface(const QString&) const
{
  return nullptr;
}

ImageDataVisualisation ImageInterface::getVisualisation(const QString&) const
{
  return ImageDataVisualisation::NONE;
}

bool ImageInterface::getObjectPoint(const QString&, const Kyb::BaVec2d<double>&, Kyb::BaVec3d<double>*) const
{
  return false;
}

void ImageInterface::measurementsChanged(const QString&) {}

ImageInterface* ImageInterface::getInterface(const Element* element)
{
  const Figure* figure = element->getFigure();
  return figure ? figure->getImageInterface() : nullptr;
}

void ImageInterface::registerFigureForUpdate(Figure* figure)
{
  if (std::find(m_figures.begin(), m_figures.end(), figure) != m_figures.end())
    KYB_PROG_ERROR("Figure already registered");
  m_figures.push_back(figure);
}

void ImageInterface::unregisterFigureForUpdate(Figure* figure)
{
  if (m_destroying)
    return;
  const auto found = std::find(m_figures.begin(), m_figures.end(), figure);
  if (found == m_figures.end())
    KYB_PROG_ERROR("Figure not registered");
  m_figures.erase(found);
}

bool ImageInterface::measurementDeleted(const QString& name)
{
  bool removed = false;
  for (Figure* figure : m_figures)
  {
    std::vector<ImageLabel*> labels;
    for (auto element = figure->getElementBegin(); element != figure->getElementEnd(); ++element)
    {
      if ((*element)->getType() != Element::IMAGE_LABEL)
        continue;
      auto* label = static_cast<ImageLabel*>(*element);
      if (label->getImageElementId() == name)
        labels.push_back(label);
    }
    for (ImageLabel* label : labels)
    {
      std::unique_ptr<Element> owned(label->getParent()->removeChild(label));
      removed = true;
    }
    if (removed)
      figure->invalidate();
  }
  return removed;
}

} // namespace Kyb::Fig2
