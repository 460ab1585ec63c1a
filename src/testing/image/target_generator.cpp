#include "target_generator.h"

#include "image16.h"
#include "image8.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>

namespace Kyb::ImageTest
{
namespace
{
constexpr double PI = std::numbers::pi;

unsigned int bitsOf(Ellipse::Barcode_t family)
{
  return family == Ellipse::BARCODE_10 ? 10 : (family == Ellipse::BARCODE_12 ? 12 : 15);
}

double ringFactor(Ellipse::Barcode_t family)
{
  return family == Ellipse::BARCODE_10 ? 1.0 : (family == Ellipse::BARCODE_12 ? 1.2 : 1.1);
}

// The code ring band in big radii: from 350 to 550 ring units.
constexpr double RING_INNER_UNITS = 350.0;
constexpr double RING_OUTER_UNITS = 550.0;
constexpr double RING_CHECK_UNITS = 650.0;

// Decodes every ring word once through the finder's own decoder.
const std::map<int, std::uint32_t>& codeWords(Ellipse::Barcode_t family)
{
  static std::map<Ellipse::Barcode_t, std::map<int, std::uint32_t>> cache;
  auto& words = cache[family];
  if (!words.empty())
    return words;
  const unsigned int bits = bitsOf(family);
  for (std::uint32_t word = 0; word < (1u << bits); ++word)
  {
    std::vector<double> profile;
    for (unsigned int b = 0; b < bits; ++b)
      profile.insert(profile.end(), 6, (word >> b) & 1u ? 200.0 : 0.0);
    Ellipse decoder;
    if (decoder.findBarcode(profile, 100.0, 6, bits, true, family))
      words.emplace(decoder.getEllipseId(), word);
  }
  return words;
}

struct MarkShape
{
  explicit MarkShape(const TargetMark& mark, Ellipse::Barcode_t family)
      : m(mark),
        cosA(std::cos(mark.angle)),
        sinA(std::sin(mark.angle)),
        bits(bitsOf(family)),
        ringIn(ringFactor(family) * RING_INNER_UNITS / 150.0),
        ringOut(ringFactor(family) * RING_OUTER_UNITS / 150.0),
        word(mark.code >= 0 ? codeRingWord(family, mark.code) : 0)
  {}

  // Normalised radius (1 on the outline) and parametric angle of a point.
  void polar(double x, double y, double* rho, double* theta) const
  {
    const double dx = x - m.x, dy = y - m.y;
    const double u = (dx * cosA + dy * sinA) / m.bigRadius;
    const double v = (dy * cosA - dx * sinA) / m.smallRadius;
    *rho = std::sqrt(u * u + v * v);
    *theta = std::atan2(v, u);
  }

  bool inside(double x, double y) const
  {
    double rho, theta;
    polar(x, y, &rho, &theta);
    if (rho <= 1.0)
      return true;
    if (m.code < 0 || rho < ringIn || rho > ringOut)
      return false;
    if (theta < 0.0)
      theta += 2.0 * PI;
    const unsigned int bit = std::min(bits - 1, unsigned(theta / (2.0 * PI) * bits));
    return (word >> bit) & 1u;
  }

  // Coverage of pixel (i, j) by area sampling; exact 0 or 1 away from outlines.
  double coverage(int i, int j) const
  {
    double rho, theta;
    polar(i + 0.5, j + 0.5, &rho, &theta);
    const double slack = 0.75 / m.smallRadius;
    const bool nearDot = std::fabs(rho - 1.0) <= slack;
    const bool nearRing = m.code >= 0 && rho >= ringIn - slack && rho <= ringOut + slack;
    if (!nearDot && !nearRing)
      return rho < 1.0 ? 1.0 : 0.0;
    constexpr int S = 16;
    int count = 0;
    for (int b = 0; b < S; ++b)
      for (int a = 0; a < S; ++a)
        count += inside(i + (a + 0.5) / S, j + (b + 0.5) / S) ? 1 : 0;
    return double(count) / (S * S);
  }

  double extent() const { return (m.code >= 0 ? ringOut : 1.0) * m.bigRadius + 2.0; }

  const TargetMark& m;
  double cosA, sinA;
  unsigned int bits;
  double ringIn, ringOut;
  std::uint32_t word;
};

void blur(std::vector<double>* image, std::uint32_t width, std::uint32_t height, double sigma)
{
  const int radius = int(std::ceil(3.0 * sigma));
  std::vector<double> kernel(std::size_t(2 * radius + 1));
  double sum = 0.0;
  for (int k = -radius; k <= radius; ++k)
    sum += kernel[std::size_t(k + radius)] = std::exp(-0.5 * k * k / (sigma * sigma));
  for (double& k : kernel)
    k /= sum;
  std::vector<double> tmp(image->size());
  const auto at = [](int v, int n) { return std::clamp(v, 0, n - 1); };
  const int w = int(width), h = int(height);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      double v = 0.0;
      for (int k = -radius; k <= radius; ++k)
        v += kernel[std::size_t(k + radius)] * (*image)[std::size_t(y * w + at(x + k, w))];
      tmp[std::size_t(y * w + x)] = v;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      double v = 0.0;
      for (int k = -radius; k <= radius; ++k)
        v += kernel[std::size_t(k + radius)] * tmp[std::size_t(at(y + k, h) * w + x)];
      (*image)[std::size_t(y * w + x)] = v;
    }
}
} // namespace

std::uint32_t codeRingWord(Ellipse::Barcode_t family, int code)
{
  const auto& words = codeWords(family);
  const auto it = words.find(code);
  return it == words.end() ? 0 : it->second;
}

std::vector<double> renderGrey(const Scene& scene, double maxGrey)
{
  const int w = int(scene.width), h = int(scene.height);
  std::vector<double> cover(std::size_t(w) * std::size_t(h), 0.0);
  for (const TargetMark& mark : scene.marks)
  {
    const MarkShape shape(mark, scene.family);
    const double e = shape.extent();
    for (int j = std::max(0, int(mark.y - e)); j < std::min(h, int(mark.y + e) + 1); ++j)
      for (int i = std::max(0, int(mark.x - e)); i < std::min(w, int(mark.x + e) + 1); ++i)
      {
        double& c = cover[std::size_t(j * w + i)];
        c = std::max(c, shape.coverage(i, j));
      }
  }
  const double background = scene.whiteOnBlack ? scene.mark : scene.background;
  const double markGrey = scene.whiteOnBlack ? scene.background : scene.mark;
  std::vector<double> grey(cover.size());
  for (std::size_t k = 0; k < cover.size(); ++k)
    grey[k] = background + (markGrey - background) * cover[k];
  if (scene.blurSigma > 0.0)
    blur(&grey, scene.width, scene.height, scene.blurSigma);
  std::mt19937 random(scene.seed);
  std::normal_distribution<double> noise(0.0, scene.noiseSigma > 0.0 ? scene.noiseSigma : 1.0);
  const double scale = maxGrey / 255.0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
    {
      double& g = grey[std::size_t(j * w + i)];
      g += scene.gradient * (i - w / 2);
      if (scene.noiseSigma > 0.0)
        g += noise(random);
      g = std::clamp(g * scale, 0.0, maxGrey);
    }
  return grey;
}

std::unique_ptr<Image8> renderImage8(const Scene& scene)
{
  const std::vector<double> grey = renderGrey(scene, 255.0);
  auto image = std::make_unique<Image8>(scene.width, scene.height);
  for (std::uint32_t j = 0; j < scene.height; ++j)
    for (std::uint32_t i = 0; i < scene.width; ++i)
      image->setPixel(i, j, static_cast<unsigned char>(std::lround(grey[std::size_t(j) * scene.width + i])));
  return image;
}

std::unique_ptr<Image16> renderImage16(const Scene& scene, std::uint32_t bpp)
{
  const std::vector<double> grey = renderGrey(scene, double((1u << bpp) - 1u));
  auto image = std::make_unique<Image16>(scene.width, scene.height);
  image->setBpp(bpp);
  for (std::uint32_t j = 0; j < scene.height; ++j)
    for (std::uint32_t i = 0; i < scene.width; ++i)
      image->setPixel(i, j, static_cast<unsigned short>(std::lround(grey[std::size_t(j) * scene.width + i])));
  return image;
}

std::vector<TargetMark> randomMarks(const Scene& scene, const RandomMarks& spec)
{
  std::mt19937 random(scene.seed * 7919u + 17u);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double f = ringFactor(scene.family);
  std::vector<int> codes(std::size_t(Ellipse::getNumberOfCodes(scene.family)));
  for (std::size_t k = 0; k < codes.size(); ++k)
    codes[k] = int(k);
  std::shuffle(codes.begin(), codes.end(), random);
  std::size_t nextCode = 0;

  std::vector<TargetMark> marks;
  std::vector<double> reaches;
  for (unsigned int attempt = 0; marks.size() < spec.count && attempt < spec.count * 400; ++attempt)
  {
    TargetMark mark;
    const bool coded = unit(random) < spec.codedShare && nextCode < codes.size();
    const double maxRadius = coded ? std::min(spec.maxRadius, spec.maxCodedRadius) : spec.maxRadius;
    const double minRadius = coded ? std::max(spec.minRadius, spec.minCodedSmallRadius) : spec.minRadius;
    const double smallest = coded ? std::max(spec.smallest, spec.minCodedSmallRadius) : spec.smallest;
    mark.bigRadius = std::exp(std::log(minRadius) + unit(random) * std::log(maxRadius / minRadius));
    const double minRatio = std::min(1.0, std::max(spec.minAxisRatio, smallest / mark.bigRadius));
    mark.smallRadius = mark.bigRadius * (minRatio + unit(random) * (1.0 - minRatio));
    mark.angle = unit(random) * PI;
    const double reach = coded ? RING_CHECK_UNITS / 150.0 * f * mark.bigRadius + 2.0 : 1.5 * mark.bigRadius + 3.0;
    const double margin = (coded ? RING_OUTER_UNITS / 150.0 * f * mark.bigRadius + 2.0 : mark.bigRadius) + spec.border;
    if (2.0 * margin >= scene.width || 2.0 * margin >= scene.height)
      continue;
    mark.x = margin + unit(random) * (scene.width - 2.0 * margin);
    mark.y = margin + unit(random) * (scene.height - 2.0 * margin);
    bool free = true;
    for (std::size_t k = 0; k < marks.size() && free; ++k)
    {
      const double dx = marks[k].x - mark.x, dy = marks[k].y - mark.y;
      const double limit = reaches[k] + reach;
      free = dx * dx + dy * dy >= limit * limit;
    }
    if (!free)
      continue;
    if (coded)
      mark.code = codes[nextCode++];
    marks.push_back(mark);
    reaches.push_back(reach);
  }
  return marks;
}

MatchResult matchMarks(const std::vector<TargetMark>& truth, const std::vector<Ellipse>& found, double tolerance,
                       double rmsMinRadius)
{
  MatchResult result;
  std::vector<bool> used(found.size(), false);
  double squares = 0.0;
  unsigned int rmsCount = 0;
  for (const TargetMark& mark : truth)
  {
    if (mark.code >= 0)
      ++result.codedTotal;
    std::size_t best = found.size();
    double bestDistance = tolerance;
    for (std::size_t k = 0; k < found.size(); ++k)
    {
      const double d = std::hypot(found[k].getCenter().x - mark.x, found[k].getCenter().y - mark.y);
      if (!used[k] && d < bestDistance)
      {
        bestDistance = d;
        best = k;
      }
    }
    if (best == found.size())
      continue;
    used[best] = true;
    ++result.matched;
    const int id = found[best].getEllipseId();
    if (mark.code >= 0 && id == mark.code)
      ++result.codedRead;
    else if (id >= 0)
      ++result.wrongCodes;
    if (mark.bigRadius >= rmsMinRadius)
    {
      squares += bestDistance * bestDistance;
      ++rmsCount;
      result.centreMax = std::max(result.centreMax, bestDistance);
    }
  }
  result.falseMarks = unsigned(std::count(used.begin(), used.end(), false));
  result.centreRms = rmsCount ? std::sqrt(squares / rmsCount) : 0.0;
  return result;
}

} // namespace Kyb::ImageTest
