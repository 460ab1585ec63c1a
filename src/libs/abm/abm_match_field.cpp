#include "abm_match_field.h"

#include "ABMSubgray.h"
#include "abm_mask.h"

#include "kyb_error.h"
#include "kyb_os.h"
#include "kyb_progress.h"

#include <algorithm>
#include <memory>

namespace Kyb::ABM
{

namespace
{
// Up to this many facets travel in one job, to halve the traffic on the job
// mutex.
constexpr unsigned int FACETS_PER_JOB = 2;
constexpr unsigned int PUBLISH_EVERY = 100;

// Edge neighbours in their fixed order; -1 wraps to a value outside the grid.
const int EDGE_NEIGHBOURS[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};

bool inside(const Facets& grid, std::uint32_t x, std::uint32_t y)
{
  return x < grid.getWidth() && y < grid.getHeight();
}

FacetID neighbourOf(const FacetID& id, const int* offset)
{
  return FacetID{id.x + std::uint32_t(offset[0]), id.y + std::uint32_t(offset[1])};
}

bool isMatched(const Facet& f)
{
  return f.isValid() && !f.isInterpolated();
}
} // namespace

bool Facets::checkStartfacet(const Facets& reference, const FacetID& id) const
{
  if (!inside(*this, id.x, id.y) || !reference[id].isValid() || !(*this)[id].isValid())
    return false;
  for (const auto& offset : EDGE_NEIGHBOURS)
  {
    const FacetID n = neighbourOf(id, offset);
    if (inside(*this, n.x, n.y) && reference[n].isValid() && !isMatched((*this)[n]))
      return true;
  }
  return false;
}

bool Facets::match(unsigned int jobId, const Facets& reference, unsigned int nx, unsigned int ny, double sx, double sy,
                   const Parameter& param, const std::set<FacetID, FacetIDCompare>& startFacets, const Image* refImage,
                   const Image* searchImage, const ABMMaskInfo* maskInfo, ErrorLog* log)
{
  {
    MatchField field(jobId);
    field.run(this, reference, nx, ny, sx, sy, param, startFacets, refImage, searchImage, maskInfo);
  }
  interpolate(sx, sy, log);
  return true;
}

MatchField::MatchField(unsigned int jobId) : jobId(jobId)
{
  for (int i = 0; i < OS::getNumberOfCPUs(); ++i)
    new MatchFacet(this);
}

MatchField::~MatchField() = default;

void MatchField::countStartState()
{
  info = Progress::Info();
  std::uint32_t done = 0, open = 0;
  for (std::uint32_t y = 0; y < reference->getHeight(); ++y)
  {
    for (std::uint32_t x = 0; x < reference->getWidth(); ++x)
      if ((*reference)(y, x).isValid())
        ++((*result)(y, x).isValid() ? done : open);
    info.doneAtStart = info.done = done;
    info.openAtStart = info.open = open;
    fetchedJobs = 0;
    Progress::setInfo(jobId, info);
  }
}

void MatchField::run(Facets* resultGrid, const Facets& referenceGrid, unsigned int nx, unsigned int ny, double scaleX,
                     double scaleY, const Parameter& param, const FacetIDSet& starts, const Image* refImage,
                     const Image* searchImage, const ABMMaskInfo* maskInfo)
{
  reference = &referenceGrid;
  result = resultGrid;
  startFacets = starts;
  sx = scaleX;
  sy = scaleY;
  countStartState();

  const std::unique_ptr<Interpolator> refInterpolator(createInterpolator(refImage, param.getInterpolationMethod()));
  const std::unique_ptr<Interpolator> searchInterpolator(
      createInterpolator(searchImage, param.getInterpolationMethod()));
  if (!refInterpolator || !searchInterpolator)
    return;

  // Masks are read by sample number, so the sample grid must not be cut.
  if (nx > Parameter::MAX_SAMPLES || ny > Parameter::MAX_SAMPLES)
    KYB_PROG_ERROR("Sample grid larger than Parameter::MAX_SAMPLES");
  std::vector<bool> reduceMask(std::size_t(nx) * ny, false);
  int reduceCount = 0;
  if (param.getObservations() > 0)
    reduceCount = Facet::calcReduceMask(nx, ny, param.getObservations(), reduceMask);

  queue.clear();
  for (const FacetID& id : startFacets)
    if (result->checkStartfacet(*reference, id))
      queue.push_back(id);

  std::vector<Facet::RelPosition> positions;
  Facet::getPointPositions(positions, nx, ny);
  const bool masking = (maskInfo && maskInfo->isValid()) || reduceCount != 0;
  for (auto w = workerBegin(); w != workerEnd(); ++w)
  {
    auto* worker = static_cast<MatchFacet*>(*w);
    worker->param = param;
    worker->reference = reference;
    worker->positions = positions;
    worker->refGrey.assign(positions.size(), 0.0);
    worker->refInterpolator = refInterpolator.get();
    worker->searchInterpolator = searchInterpolator.get();
    worker->maskInfo = masking ? maskInfo : nullptr;
    worker->reduceMask = masking ? reduceMask : std::vector<bool>();
    worker->reduceCount = masking ? reduceCount : 0;
  }

  startAllWorker();
  waitForWorker();

  for (auto w = workerBegin(); w != workerEnd(); ++w)
  {
    auto* worker = static_cast<MatchFacet*>(*w);
    worker->positions.clear();
    worker->refGrey.clear();
    worker->reduceMask.clear();
    worker->maskInfo = nullptr;
    worker->reduceCount = 0;
    worker->refInterpolator = worker->searchInterpolator = nullptr;
  }
}

bool MatchField::hasRemainingJobs()
{
  if (Kyb::Progress::getAbortFlag())
    return false;
  return !queue.empty() || runningJobs != 0;
}

bool MatchField::isJobReady(Worker*)
{
  return !queue.empty();
}

void MatchField::pushJobData(Worker* w)
{
  auto* worker = static_cast<MatchFacet*>(w);
  worker->ids.clear();
  worker->results.clear();
  for (unsigned int taken = 0; taken < FACETS_PER_JOB && !queue.empty(); ++taken)
  {
    const FacetID id = queue.front();
    queue.pop_front();
    if (inWork.count(id))
    {
      // Another worker matches it now; it comes round again.
      queue.push_back(id);
      continue;
    }
    Facet candidate;
    if (startFacets.count(id))
      candidate = (*result)[id];
    else
    {
      if (isMatched((*result)[id]))
        continue;
      candidate = result->extrapolate(id, sx, sy);
      if (candidate.isInvalid())
        continue;
    }
    worker->ids.push_back(id);
    worker->results.push_back(candidate);
    inWork.insert(id);
  }
  ++runningJobs;
}

void MatchField::queueOpenNeighbours(const FacetID& id)
{
  for (const auto& offset : EDGE_NEIGHBOURS)
  {
    const FacetID n = neighbourOf(id, offset);
    if (inside(*reference, n.x, n.y) && (*reference)[n].isValid() && !isMatched((*result)[n]))
      queue.push_back(n);
  }
}

void MatchField::fetchJobData(Worker* w)
{
  auto* worker = static_cast<MatchFacet*>(w);
  for (std::size_t i = 0; i < worker->ids.size(); ++i)
  {
    const FacetID& id = worker->ids[i];
    const Facet& r = worker->results[i];
    inWork.erase(id);
    if (r.isInvalid())
      continue;
    Facet& g = (*result)[id];
    const bool wasComputed = g.isComputed();
    // Only a smaller residual replaces a computed result.
    const bool keep = !g.isInvalid() && wasComputed && r.getResidual() >= g.getResidual();
    if (!keep)
    {
      g = r;
      if (!wasComputed)
      {
        ++info.done;
        --info.open;
      }
    }
    if (!g.isBad())
      queueOpenNeighbours(id);
  }
  if (++fetchedJobs % PUBLISH_EVERY == 0)
    Progress::setInfo(jobId, info);
  --runningJobs;
}

MatchFacet::MatchFacet(MatchField* manager) : Worker(Thread::LOCK_GUI_ON, manager) {}

MatchFacet::~MatchFacet() = default;

void MatchFacet::doJob()
{
  for (std::size_t i = 0; i < ids.size(); ++i)
    matchOne(ids[i], results[i]);
}

void MatchFacet::matchOne(const FacetID& id, Facet& candidate)
{
  const Facet& f = (*reference)[id];
  for (unsigned int k = 0; k < 4; ++k)
    if (!refInterpolator->isInside(f[k]) || !searchInterpolator->isInside(candidate[k]))
    {
      candidate.setInvalid(true);
      return;
    }
  f.getGrayvalues(refGrey, positions, refInterpolator);
  bool matched;
  if (maskInfo && maskInfo->isValid())
  {
    if (maskInfo->getItem(id).size() != positions.size())
      KYB_PROG_ERROR("Facet mask made for another sample grid");
    matched = candidate.match_weighted(refGrey, positions, param, searchInterpolator, &maskInfo->getItem(id), true,
                                       reduceMask, reduceCount, equation);
  }
  else if (reduceCount != 0)
    matched = candidate.match_weighted(refGrey, positions, param, searchInterpolator, nullptr, false, reduceMask,
                                       reduceCount, equation);
  else
    matched = candidate.match(refGrey, positions, param, searchInterpolator, equation);
  if (matched && !candidate.isUseable())
    candidate.setUseable(true);
}

} // namespace Kyb::ABM
