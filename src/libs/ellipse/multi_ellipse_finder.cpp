#include "multi_ellipse_finder.h"

#include "kyb_error.h"

#include "KybMutex.h"

#include <algorithm>

namespace Kyb
{
MultiEllipseFinder::MultiEllipseFinder() : m_finder(std::make_unique<EllipseFinder>())
{
  m_finder->setCallback(&m_callback);
}

MultiEllipseFinder::MultiEllipseFinder(const MultiEllipseFinder&)
{
  progError("Kyb::MultiEllipseFinder::MultiEllipseFinder", KYB_SOURCE_NAME, __LINE__, "kein copyconstructor");
}

MultiEllipseFinder& MultiEllipseFinder::operator=(const MultiEllipseFinder&)
{
  progError("Kyb::MultiEllipseFinder::operator =", KYB_SOURCE_NAME, __LINE__, "kein copyoperator");
}

MultiEllipseFinder::~MultiEllipseFinder()
{
  m_finder.reset();
}

void MultiEllipseFinder::setImages(const std::vector<const Image*>& images)
{
  m_images = images;
}

void MultiEllipseFinder::findEllipses(bool refine, const EllipseParameter& parameter)
{
  m_finder->setParameter(refine, parameter);
  m_results.clear();
  m_results.resize(m_images.size());
  for (std::size_t i = 0; i < m_images.size(); ++i)
    m_finder->findInImage(m_images[i], &m_results[i], nullptr);
  m_finder->wait();
}

std::vector<std::vector<Ellipse>> MultiEllipseFinder::getEllipses() const
{
  return m_results;
}

void MultiEllipseFinder::reset()
{
  m_results.clear();
}

bool MultiEllipseFinder::findAdditionalEllipse(unsigned int imageIndex, const BaVec2d<double>& start, Ellipse* ellipse)
{
  if (imageIndex >= m_images.size() || imageIndex >= m_results.size())
    progError("Kyb::MultiEllipseFinder::findAdditionalEllipse", KYB_SOURCE_NAME, __LINE__, "Wrong image index!");
  if (!m_finder->findCenterOfEllipse(m_images[imageIndex], start, ellipse))
    return false;
  std::vector<Ellipse>& marks = m_results[imageIndex];
  const bool known = std::any_of(marks.begin(), marks.end(), [ellipse](const Ellipse& mark) {
    return (mark.getCenter() - ellipse->getCenter()).length() < 1.0;
  });
  if (!known)
    marks.push_back(*ellipse);
  return true;
}

} // namespace Kyb
