#include "ellipse_finder_jobs.h"

#include "ellipse_finder_scheduler.h"
#include "ellipse_measure.h"

#include "LineSegment2d.h"
#include "Polygon2d.h"
#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "kyb_error.h"
#include "kyb_ip.h"

#include "KybMutex.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <type_traits>
#include <unordered_map>

namespace Kyb::EllipseFinderNS
{
namespace
{
struct CodeFamily
{
  unsigned int bits;
  double ringFactor;
  unsigned int codeCount; // the codes 0 .. codeCount - 1 are kept apart
};

// Null for a family the finder does not support.
const CodeFamily* codeFamily(Ellipse::Barcode_t family)
{
  static constexpr CodeFamily FAMILIES[3] = {{10, 1.0, 100}, {12, 1.2, 300}, {15, 1.1, 429}};
  return family >= 0 && family <= 2 ? &FAMILIES[family] : nullptr;
}

const CodeFamily& codeFamilyOrFail(Ellipse::Barcode_t family, const char* function, const char* message)
{
  const CodeFamily* result = codeFamily(family);
  if (!result)
    progError(function, KYB_SOURCE_NAME, __LINE__, message);
  return *result;
}

double squaredDistance(const Ellipse& a, const Ellipse& b)
{
  return (b.getCenter() - a.getCenter()).lengthSquared();
}
} // namespace

Job::Job(const Image* image, bool refine, unsigned int minContrast, const EllipseParameter& parameter,
         std::vector<Ellipse>* result, double* contrast, Scheduler* scheduler)
    : m_image(image),
      m_secondPass(refine),
      m_minContrast(minContrast),
      m_parameter(parameter),
      m_result(result),
      m_contrast(contrast),
      m_scheduler(scheduler)
{}

Job::~Job()
{
  if (m_running != 0)
    progError("Kyb::EllipseFinderNS::Job::~Job", KYB_SOURCE_NAME, __LINE__, "Hiermit arbeitet noch ein Thread");
}

template <class F>
auto Job::withTypedImage(const char* function, F&& work) const
{
  switch (m_image->getType())
  {
  case Image::TYPE_IMAGE8:
  {
    const auto& image = static_cast<const Image8&>(*m_image);
    return work(GreyImage<unsigned char>(*image.getMatrix(), image.getBpp()));
  }
  case Image::TYPE_IMAGE16:
  {
    const auto& image = static_cast<const Image16&>(*m_image);
    return work(GreyImage<unsigned short>(*image.getMatrix(), image.getBpp()));
  }
  case Image::TYPE_IMAGE32:
  {
    const auto& image = static_cast<const Image32&>(*m_image);
    return work(GreyImage<unsigned int>(*image.getMatrix(), image.getBpp()));
  }
  default:
    progError(function, KYB_SOURCE_NAME, __LINE__, "Bildtyp ungültig");
  }
}

unsigned int Job::parallelPieces() const
{
  return 4 * (m_scheduler ? m_scheduler->getNumberOfWorkers() : 1);
}

void Job::computeState(unsigned int piece, int* next, unsigned int* nextPieces)
{
  switch (m_state)
  {
  case 0:
    startFirstPass();
    *next = 1;
    *nextPieces = 1;
    break;
  case 1:
    m_slots.clear();
    m_slots.resize(parallelPieces());
    *next = findCandidates() ? 2 : STATE_ABORTED;
    *nextPieces = parallelPieces();
    break;
  case 3:
    *next = m_refine ? 4 : STATE_DONE;
    *nextPieces = 1;
    m_secondPass = m_refine;
    mergeFirstPass();
    checkEllipses();
    if (!m_refine)
      removeOnBarcode();
    break;
  case 4:
    startSecondPass();
    *next = 5;
    *nextPieces = parallelPieces();
    break;
  case 6:
    *next = findFurtherCandidates() ? 7 : STATE_ABORTED;
    *nextPieces = parallelPieces();
    break;
  case 8:
    mergeSecondSearch();
    *next = 9;
    *nextPieces = parallelPieces();
    break;
  case 10:
    mergeLastFit();
    filterPoints();
    *next = STATE_DONE;
    *nextPieces = 1;
    break;
  case 2:
  case 5:
  case 7:
  case 9:
    runParallelState(piece);
    *next = m_state + 1;
    *nextPieces = 1;
    break;
  case STATE_DONE:
    progError("Kyb::EllipseFinderNS::Job::computeState", KYB_SOURCE_NAME, __LINE__,
              "Fertiger Job soll abgearbeitet werden.");
  case STATE_ABORTED:
    progError("Kyb::EllipseFinderNS::Job::computeState", KYB_SOURCE_NAME, __LINE__,
              "Abgebrochender Job soll abgearbeitet werden.");
  default:
    break;
  }
}

void Job::runParallelState(unsigned int piece)
{
  withTypedImage("Kyb::EllipseFinderNS::Job::computeState", [&](const auto& image) {
    if (m_state == 2)
      fitBlobCandidates(image, piece);
    else if (m_state == 7)
      fitNewCandidates(image, piece);
    else
      rayFitCandidates(image, piece);
  });
}

// ---- serial stages

void Job::startFirstPass()
{
  m_candidates.clear();
  m_pixelCounts.clear();
  m_refine = m_secondPass;
  m_secondPass = false;
  if (m_refine)
    m_weights.assign(m_result->size(), 0);
}

unsigned int Job::appendSlots(int weight)
{
  const std::size_t before = m_result->size();
  for (const PieceSlot& slot : m_slots)
    m_result->insert(m_result->end(), slot.found.begin(), slot.found.end());
  m_weights.resize(m_result->size(), weight);
  return unsigned(m_result->size() - before);
}

void Job::mergeFirstPass()
{
  m_marksBeforeMerge = unsigned(m_result->size());
  double sum = 0.0;
  for (const PieceSlot& slot : m_slots)
  {
    m_result->insert(m_result->end(), slot.found.begin(), slot.found.end());
    m_radii.insert(m_radii.end(), slot.radii.begin(), slot.radii.end());
    sum += slot.contrastSum;
  }
  if (!m_contrast)
    return;
  const std::size_t added = m_result->size() - m_marksBeforeMerge;
  // No new mark has no contrast: 0 rather than 0 / 0.
  *m_contrast = added == 0 ? 0.0 : sum / double(added) * 100.0 / double(maxGreyOfDepth(m_image->getBpp()));
}

namespace
{
double meanBigRadius(std::vector<Ellipse>::const_iterator first, std::vector<Ellipse>::const_iterator last)
{
  double sum = 0.0;
  for (auto it = first; it != last; ++it)
    sum += it->getBigRadius();
  return sum / double(last - first);
}
} // namespace

void Job::startSecondPass()
{
  m_rayLength = m_result->empty() ? m_parameter.getBoxSizeMax()
                                  : unsigned(4.0 * meanBigRadius(m_result->begin(), m_result->end()));
  m_weights.resize(m_result->size(), 1);
  m_maxGrey = maxGreyOfDepth(m_image->getBpp());
}

void Job::mergeSecondSearch()
{
  const unsigned int added = appendSlots(1);
  m_rayLength = added == 0 ? m_parameter.getBoxSizeMax()
                           : unsigned(4.5 * meanBigRadius(m_result->end() - added, m_result->end()));
}

void Job::mergeLastFit()
{
  appendSlots(2);
}

// ---- candidate search

unsigned int Job::minBlobPixels() const
{
  return m_parameter.getMinRadius() < 2.5 ? 1 : 6;
}

namespace
{
// Rows [first, end) of an image as an image of its own class and depth.
template <class ImageT>
std::unique_ptr<Image> rowBand(const ImageT& source, std::uint32_t first, std::uint32_t end)
{
  auto band = std::make_unique<ImageT>(source.getWidth(), end - first);
  for (std::uint32_t y = first; y < end; ++y)
    std::copy_n((*source.getMatrix())[y], source.getWidth(), (*band->getMatrix())[y - first]);
  if constexpr (!std::is_same_v<ImageT, Image8>)
    band->setBpp(source.getBpp());
  return band;
}

std::unique_ptr<Image> rowBandOf(const Image& source, std::uint32_t first, std::uint32_t end)
{
  switch (source.getType())
  {
  case Image::TYPE_IMAGE8:
    return rowBand(static_cast<const Image8&>(source), first, end);
  case Image::TYPE_IMAGE16:
    return rowBand(static_cast<const Image16&>(source), first, end);
  case Image::TYPE_IMAGE32:
    return rowBand(static_cast<const Image32&>(source), first, end);
  default:
    return nullptr;
  }
}

// The binarisation decides each pixel from 2 x 2-pixel cells within 3 cells
// of its own and the erosion from its 8 neighbours, so rows computed on a
// band with this margin equal those computed on the whole image.
constexpr std::uint32_t BAND_MARGIN = 16;
// Bands start on even rows, so that their cells fall on the whole image's cells.
constexpr std::uint32_t MIN_BAND_ROWS = 64;
} // namespace

std::unique_ptr<Image8> Job::markPixels(const Image* image) const
{
  const int offset =
      m_parameter.getWhiteOnBlack() ? m_parameter.getBinarisationOffset() : -m_parameter.getBinarisationOffset();
  std::unique_ptr<Image8> binary(IP::localBinarization(image, 15, 15, 0.5, offset, 7));
  if (!binary)
    return nullptr;
  if (!m_parameter.getWhiteOnBlack())
  {
    BinaryMatrix& pixels = *binary->getMatrix();
    for (std::uint32_t y = 0; y < pixels.getHeight(); ++y)
    {
      std::uint8_t* row = pixels[y];
      for (std::uint32_t x = 0; x < pixels.getWidth(); ++x)
        row[x] = std::uint8_t(255 - row[x]);
    }
  }
  return std::unique_ptr<Image8>(IP::erosion(binary.get(), IP::NEIGHBOURS_8, 2));
}

std::unique_ptr<Image8> Job::prepareWorkingImage() const
{
  const std::uint32_t height = m_image->getHeight();
  const std::uint32_t bands =
      std::min(m_scheduler ? m_scheduler->getNumberOfWorkers() : 1u, std::max(1u, height / MIN_BAND_ROWS));
  if (bands <= 1)
    return markPixels(m_image);
  // The idle workers' share of the cores: bands of rows on threads of their own.
  const std::uint32_t step = ((height + bands - 1) / bands + 1) & ~1u;
  auto working = std::make_unique<Image8>(m_image->getWidth(), height);
  std::vector<char> failed(bands, 0);
  std::vector<std::thread> threads;
  for (std::uint32_t band = 0; band < bands; ++band)
    threads.emplace_back([&, band] {
      const std::uint32_t first = std::min(height, band * step);
      const std::uint32_t end = std::min(height, first + step);
      if (first >= end)
        return;
      const std::uint32_t from = first > BAND_MARGIN ? first - BAND_MARGIN : 0;
      const std::uint32_t to = std::min(height, end + BAND_MARGIN);
      const std::unique_ptr<Image> source = rowBandOf(*m_image, from, to);
      const std::unique_ptr<Image8> marks = source ? markPixels(source.get()) : nullptr;
      if (!marks)
      {
        failed[band] = 1;
        return;
      }
      for (std::uint32_t y = first; y < end; ++y)
        std::copy_n((*marks->getMatrix())[y - from], m_image->getWidth(), (*working->getMatrix())[y]);
    });
  for (std::thread& thread : threads)
    thread.join();
  if (std::find(failed.begin(), failed.end(), 1) != failed.end())
    return nullptr;
  return working;
}

bool Job::findCandidates()
{
  const std::unique_ptr<Image8> workingImage = prepareWorkingImage();
  if (!workingImage)
    return false;
  BinaryMatrix* working = workingImage->getMatrix();
  for (const Ellipse& mark : *m_result)
  {
    const double reach = mark.getEllipseId() >= 0 ? 6.0 * mark.getBigRadius() : mark.getBigRadius();
    blankSquare(working, mark.getCenter().x, mark.getCenter().y, reach);
  }
  Candidates found;
  scanBlobs(working, minBlobPixels(), m_secondPass, &found);
  m_candidates.insert(m_candidates.end(), found.points.begin(), found.points.end());
  m_pixelCounts.insert(m_pixelCounts.end(), found.pixelCounts.begin(), found.pixelCounts.end());
  return true;
}

bool Job::findFurtherCandidates()
{
  appendSlots(2);
  const std::unique_ptr<Image8> workingImage = prepareWorkingImage();
  if (!workingImage)
    return false;
  BinaryMatrix* working = workingImage->getMatrix();
  for (std::size_t k = 0; k < m_candidates.size() && k < m_radii.size(); ++k)
  {
    const int id = m_candidates[k].index;
    if (id == UNCODED_MARK)
      blankSquare(working, m_candidates[k].x, m_candidates[k].y, m_radii[k]);
    else if (id >= 0)
      blankSquare(working, m_candidates[k].x, m_candidates[k].y, 6.0 * m_radii[k]);
  }
  m_candidates.clear();
  m_pixelCounts.clear();
  m_radii.clear();
  Candidates found;
  scanBlobs(working, minBlobPixels(), true, &found);
  m_candidates = std::move(found.points);
  m_pixelCounts = std::move(found.pixelCounts);
  return true;
}

// ---- parallel stages

void Job::pieceRange(std::size_t candidates, unsigned int pieces, unsigned int piece, std::size_t* start,
                     std::size_t* end)
{
  const double step = double(candidates) / double(pieces);
  *start = std::size_t(piece * step);
  *end = std::min(candidates, std::size_t((piece + 1) * step));
}

template <class T>
void Job::fitBlobCandidates(const GreyImage<T>& image, unsigned int piece)
{
  PieceSlot& slot = m_slots[piece];
  std::size_t start, end;
  pieceRange(m_candidates.size(), m_pieceCount, piece, &start, &end);
  slot.radii.assign(end - start, 0.0);
  slot.contrastSum = 0.0;
  for (std::size_t i = start; i < end; ++i)
  {
    unsigned int box = unsigned(std::sqrt(3.0 * (m_pixelCounts[i] + 10.0)));
    box = std::max(std::min(box, m_parameter.getBoxSizeMax()), 6u);
    Ellipse e(m_candidates[i], -1.0, 0.0, 0.0);
    double contrast = 0.0;
    if (!fitSingleMark(image, box, &e, &contrast, m_parameter.getWhiteOnBlack()) || !m_parameter.isEllipseGood(e) ||
        contrast < double(m_minContrast))
      continue;
    if (std::any_of(m_result->begin(), m_result->end(),
                    [&e](const Ellipse& known) { return squaredDistance(known, e) < 9.0; }))
      continue;
    getBarcodeOfEllipse(&e);
    if (e.getEllipseId() >= 0 && m_parameter.getMinQualityBarcode() < e.getQuality())
      e.setEllipseId(UNCODED_MARK);
    m_candidates[i].index = e.getEllipseId();
    slot.radii[i - start] = e.getBigRadius();
    slot.found.push_back(e);
    slot.contrastSum += contrast;
  }
}

template <class T>
void Job::rayFitCandidates(const GreyImage<T>& image, unsigned int piece)
{
  PieceSlot& slot = m_slots[piece];
  slot.found.clear();
  slot.radii.clear();
  slot.contrastSum = -1.0;
  std::size_t start, end;
  pieceRange(m_candidates.size(), m_pieceCount, piece, &start, &end);
  for (std::size_t i = start; i < end; ++i)
  {
    if (m_candidates[i].index >= UNCODED_MARK)
      continue;
    Ellipse e(m_candidates[i], -1.0, 0.0, 0.0);
    if (fitEllipseByRays(image, m_rayLength, &e, m_parameter.getWhiteOnBlack()) != 0.0 && m_parameter.isEllipseGood(e))
    {
      e.setEllipseId(UNCODED_MARK);
      slot.found.push_back(e);
    }
  }
}

template <class T>
void Job::fitNewCandidates(const GreyImage<T>& image, unsigned int piece)
{
  PieceSlot& slot = m_slots[piece];
  slot.found.clear();
  std::size_t start, end;
  pieceRange(m_candidates.size(), m_pieceCount, piece, &start, &end);
  for (std::size_t i = start; i < end; ++i)
  {
    Ellipse e(m_candidates[i], -1.0, 0.0, 0.0);
    if (fitSingleMark(image, m_parameter.getBoxSizeMax(), &e, nullptr, m_parameter.getWhiteOnBlack()) &&
        m_parameter.isEllipseGood(e))
    {
      m_candidates[i].index = UNCODED_MARK;
      e.setEllipseId(UNCODED_MARK);
      slot.found.push_back(e);
    }
  }
}

// ---- single marks and codes

bool Job::measureSingleMark(Ellipse* ellipse) const
{
  return withTypedImage("Kyb::EllipseFinder::findCenterOfEllipse", [&](const auto& image) {
    if (m_secondPass)
      return measureMarkBothWays(image, m_parameter.getBoxSizeMax(), ellipse, m_parameter.getWhiteOnBlack());
    return fitSingleMark(image, m_parameter.getBoxSizeMax(), ellipse, nullptr, m_parameter.getWhiteOnBlack());
  });
}

bool Job::getBarcodeOfEllipse(Ellipse* ellipse) const
{
  if (ellipse->getSmallRadius() < m_parameter.getMinRadiusBarcode())
  {
    ellipse->setEllipseId(UNCODED_MARK);
    return false;
  }
  const CodeFamily& family =
      codeFamilyOrFail(m_parameter.getBarcodeType(), "Kyb::EllipseFinderNS::Job::getBarcodeOfEllipse",
                       "Markensatz ist nicht implementiert");
  const unsigned int n = 6 * family.bits;
  std::vector<double> profile;
  profile.reserve(n);
  double threshold = 0.0;
  const bool sampled = withTypedImage("Kyb::EllipseFinderNS::Job::getBarcodeOfEllipse", [&](const auto& image) {
    return sampleCodeRing(image, *ellipse, family.ringFactor, n, &profile, &threshold, m_parameter.getWhiteOnBlack());
  });
  if (!sampled || !ellipse->findBarcode(profile, threshold, 6, family.bits, m_parameter.getWhiteOnBlack(),
                                        m_parameter.getBarcodeType()))
  {
    ellipse->setEllipseId(UNCODED_MARK);
    return false;
  }
  return true;
}

void Job::checkEllipses()
{
  const unsigned int count = codeFamilyOrFail(m_parameter.getBarcodeType(), "Kyb::EllipseFinderNS::Job::checkEllipses",
                                              "Unbekannter Barcode typ")
                                 .codeCount;
  std::vector<Ellipse>& marks = *m_result;
  const std::size_t before = std::min<std::size_t>(m_marksBeforeMerge, marks.size());
  const auto isKeptCode = [count](int id) { return id >= 0 && unsigned(id) < count; };
  std::vector<int> owner(count, -1);
  for (std::size_t i = 0; i < before; ++i)
    if (isKeptCode(marks[i].getEllipseId()))
      owner[std::size_t(marks[i].getEllipseId())] = int(i);
  // The kept new marks by cells of 3 x 3 pixels: a mark closer than 3 pixels lies in a neighbouring cell.
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> kept;
  const auto cellOf = [](const Ellipse& e, int dx, int dy) {
    const auto cx = std::int32_t(std::floor(e.getCenter().x / 3.0)) + dx;
    const auto cy = std::int32_t(std::floor(e.getCenter().y / 3.0)) + dy;
    return (std::uint64_t(std::uint32_t(cx)) << 32) | std::uint32_t(cy);
  };
  const auto foundBefore = [&](const Ellipse& e) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
      {
        const auto cell = kept.find(cellOf(e, dx, dy));
        if (cell != kept.end() && std::any_of(cell->second.begin(), cell->second.end(),
                                              [&](std::size_t k) { return squaredDistance(marks[k], e) < 9.0; }))
          return true;
      }
    return false;
  };
  std::size_t i = before;
  while (i < marks.size())
  {
    if (foundBefore(marks[i]))
    {
      marks.erase(marks.begin() + std::ptrdiff_t(i));
      continue;
    }
    kept[cellOf(marks[i], 0, 0)].push_back(i);
    const int id = marks[i].getEllipseId();
    if (isKeptCode(id))
    {
      int& first = owner[std::size_t(id)];
      if (first < 0)
        first = int(i);
      else
      {
        marks[std::size_t(first)].setEllipseId(UNCODED_MARK);
        marks[i].setEllipseId(UNCODED_MARK);
      }
    }
    ++i;
  }
}

double Job::codeRingReach(const char* function) const
{
  const CodeFamily& family = codeFamilyOrFail(m_parameter.getBarcodeType(), function, "Barcode-Typ nicht unterstützt");
  return RING_LIMIT / 150.0 * family.ringFactor;
}

void Job::removeOnBarcode()
{
  std::vector<Ellipse>& marks = *m_result;
  const double f = codeRingReach("Kyb::EllipseFinderNS::Job::removeOnBarcode");
  for (Ellipse& mark : marks)
    if (mark.getEllipseId() == REMOVED_MARK)
      mark.setEllipseId(UNCODED_MARK);
  for (const Ellipse& coded : marks)
  {
    if (coded.getEllipseId() < 0)
      continue;
    const double reach = f * coded.getBigRadius();
    for (Ellipse& other : marks)
      if (other.getEllipseId() == UNCODED_MARK && squaredDistance(coded, other) < reach * reach)
        other.setEllipseId(REMOVED_MARK);
  }
  for (std::size_t i = 0; i < marks.size();)
  {
    if (marks[i].getEllipseId() != REMOVED_MARK)
    {
      ++i;
      continue;
    }
    marks[i] = marks.back();
    marks.pop_back();
  }
}

// ---- final filter

namespace
{
// Mean and running-mean spread of a value over the uncoded marks.
struct Spread
{
  double mean = 0.0;
  double spread = 0.0;
};

template <class Value>
Spread spreadOf(const std::vector<Ellipse>& marks, Value value)
{
  Spread result;
  double sum = 0.0;
  double squares = 0.0;
  unsigned int m = 0;
  for (const Ellipse& mark : marks)
  {
    if (mark.getEllipseId() != UNCODED_MARK)
      continue;
    const double v = value(mark);
    sum += v;
    ++m;
    const double runningMean = sum / m;
    squares += (runningMean - v) * (runningMean - v);
  }
  if (m > 0)
  {
    result.mean = sum / m;
    result.spread = squares / m;
  }
  return result;
}

double axisRatio(const Ellipse& mark)
{
  return mark.getBigRadius() / mark.getSmallRadius();
}

// The corners of the bounding rectangle of a mark, the first repeated.
std::vector<BaVec2d<double>> markRectangle(const Ellipse& mark)
{
  const double angle = mark.getAngle(false);
  const BaVec2d<double> big(std::cos(angle) * mark.getBigRadius(), std::sin(angle) * mark.getBigRadius());
  const BaVec2d<double> small(-std::sin(angle) * mark.getSmallRadius(), std::cos(angle) * mark.getSmallRadius());
  const BaVec2d<double> c = mark.getCenter();
  return {c + big + small, c - big + small, c - big - small, c + big - small, c + big + small};
}

// Whether two uncoded marks lie too close: nearer than 3 pixels, j's centre
// in i's box, or their rectangles overlapping.
bool uncodedConflict(const Ellipse& a, const Ellipse& b)
{
  const BaVec2d<double> d = b.getCenter() - a.getCenter();
  const double distance2 = d.lengthSquared();
  if (distance2 < 9.0)
    return true;
  const double radii = a.getBigRadius() + b.getBigRadius();
  if (distance2 < radii * radii)
  {
    const double angle = a.getAngle(false);
    const double u = d.x * std::cos(angle) + d.y * std::sin(angle);
    const double v = d.y * std::cos(angle) - d.x * std::sin(angle);
    if (std::fabs(u) <= a.getBigRadius() && std::fabs(v) <= a.getSmallRadius())
      return true;
  }
  const Polygon2d polygon(markRectangle(a), true);
  const std::vector<BaVec2d<double>> other = markRectangle(b);
  for (std::size_t k = 0; k < 4; ++k)
    if (polygon.overlap(LineSegment2d(other[k], other[k + 1])))
      return true;
  return false;
}

// The cell of a position on a g x g grid over the image; marks outside the
// image go to the nearest border cell.
int gridIndex(double position, double size, int g)
{
  const double index = std::floor(position * (g - 1) / size + 0.5);
  if (!(index >= 0.0))
    return 0;
  return index > g - 1 ? g - 1 : int(index);
}
} // namespace

void Job::filterPoints()
{
  std::vector<Ellipse>& marks = *m_result;
  if (marks.empty())
    return;
  const double f = codeRingReach("Kyb::EllipseFinderNS::Job::filterPoints");
  const int n = int(marks.size());
  const int g = std::min(int(2.0 * std::sqrt(double(n))), 400);
  std::vector<std::vector<int>> cells(std::size_t(g) * std::size_t(g));
  const double width = m_image->getWidth();
  const double height = m_image->getHeight();

  const Spread radius = spreadOf(marks, [](const Ellipse& mark) { return mark.getBigRadius(); });
  const Spread ratio = spreadOf(marks, axisRatio);
  for (int i = 0; i < n; ++i)
  {
    Ellipse& mark = marks[std::size_t(i)];
    if (mark.getEllipseId() == UNCODED_MARK)
    {
      const double q = axisRatio(mark);
      const double dr = mark.getBigRadius() - radius.mean;
      if ((q > ratio.mean && (q - ratio.mean) * (q - ratio.mean) > 25.0 * ratio.spread) ||
          dr * dr > 8.0 * radius.spread)
        mark.setEllipseId(REMOVED_MARK);
    }
    if (mark.getEllipseId() >= UNCODED_MARK)
    {
      const int ix = gridIndex(mark.getCenter().x, width, g);
      const int iy = gridIndex(mark.getCenter().y, height, g);
      cells[std::size_t(iy * g + ix)].push_back(i);
    }
  }

  const auto badness = [&](int i) {
    const double weight = std::size_t(i) < m_weights.size() ? m_weights[std::size_t(i)] : 1.0;
    return marks[std::size_t(i)].getQuality() * weight;
  };
  const double cw = std::max(1u, m_image->getWidth() / unsigned(g));
  const double ch = std::max(1u, m_image->getHeight() / unsigned(g));
  for (int row = 0; row < g; ++row)
    for (int col = 0; col < g; ++col)
      for (const int i : cells[std::size_t(row * g + col)])
      {
        Ellipse& a = marks[std::size_t(i)];
        if (a.getEllipseId() < UNCODED_MARK)
          continue;
        const bool codedA = a.getEllipseId() >= 0;
        int rx = int(2.0 * a.getBigRadius() / cw + 1.0);
        int ry = int(2.0 * a.getBigRadius() / ch + 1.0);
        if (codedA)
        {
          rx *= 3;
          ry *= 3;
        }
        const double reach = f * a.getBigRadius();
        bool removed = false;
        for (int r = std::max(row - ry, 0); r <= std::min(row + ry, g - 1) && !removed; ++r)
          for (int c = std::max(col - rx, 0); c <= std::min(col + rx, g - 1) && !removed; ++c)
            for (const int j : cells[std::size_t(r * g + c)])
            {
              Ellipse& b = marks[std::size_t(j)];
              if (j == i || b.getEllipseId() < UNCODED_MARK)
                continue;
              const bool codedB = b.getEllipseId() >= 0;
              bool conflict = false;
              if (!codedA && !codedB)
                conflict = uncodedConflict(a, b);
              else if (squaredDistance(a, b) < reach * reach)
              {
                if (codedA && codedB)
                  conflict = true;
                else
                  (codedA ? b : a).setEllipseId(REMOVED_MARK);
              }
              if (conflict)
                (badness(j) > badness(i) ? b : a).setEllipseId(REMOVED_MARK);
              if (a.getEllipseId() == REMOVED_MARK)
              {
                removed = true;
                break;
              }
            }
      }

  marks.erase(std::remove_if(marks.begin(), marks.end(),
                             [](const Ellipse& mark) { return mark.getEllipseId() == REMOVED_MARK; }),
              marks.end());
}

} // namespace Kyb::EllipseFinderNS
