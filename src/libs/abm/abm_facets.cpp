#include "abm_facets.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_progress.h"
#include "kyb_translator.h"

namespace Kyb::ABM
{

namespace
{
constexpr std::uint32_t SIZE_BLOCK_VERSION = 1;
constexpr std::uint32_t STATE_BLOCK_VERSION = 1;
// Far beyond any field a camera image holds; guards against damaged sizes.
constexpr std::uint64_t MAX_CELLS = std::uint64_t(1) << 24;

struct CornerSource
{
  int target;
  int neighbour;
};
// 2·A − B continues the neighbour's side edge from B through A.
struct EdgeContinuation
{
  int target;
  int a;
  int b;
};
struct Neighbour
{
  int dx;
  int dy;
  int sharedCount;
  CornerSource shared[2];
  EdgeContinuation far[2];
};

// Rows dy = -1, 0, 1 outside, columns inside: the summation order.
const Neighbour NEIGHBOURS[8] = {
    {-1, -1, 1, {{0, 2}, {}}, {}},
    {0, -1, 2, {{0, 3}, {1, 2}}, {{2, 2, 1}, {3, 3, 0}}},
    {1, -1, 1, {{1, 3}, {}}, {}},
    {-1, 0, 2, {{3, 2}, {0, 1}}, {{1, 1, 0}, {2, 2, 3}}},
    {1, 0, 2, {{1, 0}, {2, 3}}, {{3, 3, 2}, {0, 0, 1}}},
    {-1, 1, 1, {{3, 1}, {}}, {}},
    {0, 1, 2, {{2, 1}, {3, 0}}, {{0, 0, 3}, {1, 1, 2}}},
    {1, 1, 1, {{2, 0}, {}}, {}},
};

// The corners of f scaled about its centre.
void scaledCorners(const Facet& f, double sx, double sy, BaVec2d<double>* out)
{
  const BaVec2d<double> c = f.getCenter();
  for (unsigned int i = 0; i < 4; ++i)
    out[i] = {c.x + (f[i].x - c.x) * sx, c.y + (f[i].y - c.y) * sy};
}

IO::StreamException formatError(const char* text)
{
  return IO::StreamException(translate("ABM_IO_err", text));
}
} // namespace

const Facets& Facets::operator=(const Facets& other)
{
  setMatrix(other, true);
  return *this;
}

Facet Facets::estimate(const FacetID& id, double sx, double sy, bool continueEdges) const
{
  Facet result;
  BaVec2d<double> sum[4];
  double weight[4] = {};
  for (const Neighbour& n : NEIGHBOURS)
  {
    const long long x = (long long)id.x + n.dx;
    const long long y = (long long)id.y + n.dy;
    if (!contains(x, y) || !isEstimateSource((*this)(std::uint32_t(y), std::uint32_t(x))))
      continue;
    BaVec2d<double> p[4];
    scaledCorners((*this)(std::uint32_t(y), std::uint32_t(x)), sx, sy, p);
    const double sharedWeight = continueEdges && n.sharedCount == 2 ? 2.0 : 1.0;
    for (int k = 0; k < n.sharedCount; ++k)
    {
      sum[n.shared[k].target] += p[n.shared[k].neighbour] * sharedWeight;
      weight[n.shared[k].target] += sharedWeight;
    }
    if (!continueEdges || n.sharedCount != 2)
      continue;
    for (const EdgeContinuation& e : n.far)
    {
      sum[e.target] += p[e.a] * 2.0 - p[e.b];
      weight[e.target] += 1.0;
    }
  }
  for (double w : weight)
    if (w == 0.0)
    {
      result.setInvalid(true);
      return result;
    }
  for (unsigned int i = 0; i < 4; ++i)
    result[i] = sum[i] / weight[i];
  const BaVec2d<double> m = result.getCenter();
  for (unsigned int i = 0; i < 4; ++i)
    result[i] = {m.x + (result[i].x - m.x) / sx, m.y + (result[i].y - m.y) / sy};
  return result;
}

Facet Facets::interpolate(const FacetID& id, double sx, double sy) const
{
  return estimate(id, sx, sy, false);
}

Facet Facets::extrapolate(const FacetID& id, double sx, double sy) const
{
  return estimate(id, sx, sy, true);
}

bool Facets::interpolate(double sx, double sy, ErrorLog* log)
{
  static const int EDGES[4][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
  for (std::uint32_t y = 0; y < getHeight(); ++y)
    for (std::uint32_t x = 0; x < getWidth(); ++x)
    {
      Facet& cell = (*this)(y, x);
      if (cell.isValid() || cell.isMasked() || cell.isDeleted())
        continue;
      bool surrounded = true;
      for (const auto& e : EDGES)
        surrounded = surrounded && contains((long long)x + e[0], (long long)y + e[1]) &&
                     isEstimateSource((*this)(std::uint32_t(y + e[1]), std::uint32_t(x + e[0])));
      if (!surrounded)
        continue;
      Facet r = interpolate(FacetID{x, y}, sx, sy);
      if (!r.isInvalid())
      {
        r.setUseable(true);
        cell = r;
      }
      if (Kyb::Progress::getAbortFlag())
      {
        *log << "Interpolating aborted" << END_LOG;
        return false;
      }
    }
  return true;
}

bool Facets::save(IO::OutStream* stream, ErrorLog* log) const
{
  try
  {
    stream->beginBlock(8, SIZE_BLOCK_VERSION);
    stream->writeUInt(getWidth());
    stream->writeUInt(getHeight());
    stream->endBlock();
    std::uint32_t stored = 0;
    stream->beginBlock(getWidth() * getHeight() * 4, STATE_BLOCK_VERSION);
    for (const Facet& f : *this)
    {
      stream->writeUInt(f.flags);
      stored += f.isUseable() && !f.isInvalid();
    }
    stream->endBlock();
    stream->beginBlock(stored * Facet::getStreamSize(), Facet::FACET_WITH_FACTOR);
    for (const Facet& f : *this)
      if (f.isUseable() && !f.isInvalid())
        f.save(stream);
    stream->endBlock();
  }
  catch (const IO::StreamException& e)
  {
    *log << e.getText() << END_LOG;
    return false;
  }
  return true;
}

bool Facets::load(IO::InStream* stream, ErrorLog* log)
{
  try
  {
    readBlocks(stream);
  }
  catch (const IO::StreamException& e)
  {
    *log << e.getText() << END_LOG;
    return false;
  }
  return true;
}

void Facets::readBlocks(IO::InStream* stream)
{
  stream->openBlock();
  std::uint32_t width = 0, height = 0;
  stream->readUInt(&width);
  stream->readUInt(&height);
  stream->closeBlock();
  const std::uint64_t cells = std::uint64_t(width) * height;
  if (cells > MAX_CELLS)
    throw formatError("invalid facet grid size");
  resize(width, height);

  stream->openBlock();
  if (stream->getBlockVersion() != STATE_BLOCK_VERSION)
    throw formatError("unknown state block version");
  if (stream->getBlockSize() != cells * 4)
    throw formatError("invalid facet grid size");
  for (Facet& f : *this)
    stream->readUInt(&f.flags);
  stream->closeBlock();

  stream->openBlock();
  const std::uint32_t version = stream->getBlockVersion();
  if (version == 0 || version > Facet::FACET_WITH_FACTOR)
    throw formatError("unknown data block version");
  for (Facet& f : *this)
    if (f.isUseable() && !f.isInvalid())
      f.load(stream, version);
  stream->closeBlock();
}

} // namespace Kyb::ABM
