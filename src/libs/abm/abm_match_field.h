#pragma once

#include "abm_facet.h"
#include "abm_facets.h"
#include "abm_progress.h"

#include "kyb_job_manager.h"

#include <deque>
#include <set>
#include <vector>

namespace Kyb
{
class Image;

namespace ABM
{
class ABMMaskInfo;
class Interpolator;
class MatchFacet;

using FacetIDSet = std::set<FacetID, FacetIDCompare>;

// Job manager of one field matching: owns the queue of facets to match and
// stores the results handed back by the workers into the result grid. The
// scheduler calls the job protocol with its job mutex held.
class MatchField : public JobManager
{
public:
  explicit MatchField(unsigned int jobId);
  ~MatchField() override;

  void run(Facets* result, const Facets& reference, unsigned int nx, unsigned int ny, double sx, double sy,
           const Parameter& param, const FacetIDSet& startFacets, const Image* refImage, const Image* searchImage,
           const ABMMaskInfo* maskInfo);

protected:
  bool hasRemainingJobs() override;
  bool isJobReady(Worker* worker) override;
  void pushJobData(Worker* worker) override;
  void fetchJobData(Worker* worker) override;

private:
  void countStartState();
  void queueOpenNeighbours(const FacetID& id);

  unsigned int jobId;
  unsigned int fetchedJobs = 0;
  Progress::Info info;
  int runningJobs = 0;
  std::deque<FacetID> queue;
  FacetIDSet inWork;
  FacetIDSet startFacets;
  double sx = 1.0;
  double sy = 1.0;
  const Facets* reference = nullptr;
  Facets* result = nullptr;
};

// One worker thread of a field matching: matches the facets of its job
// without the job mutex.
class MatchFacet : public Worker
{
public:
  explicit MatchFacet(MatchField* manager);
  ~MatchFacet() override;

protected:
  void doJob() override;

private:
  friend class MatchField;

  void matchOne(const FacetID& id, Facet& candidate);

  Facet::NnEquation equation;
  std::vector<Facet::RelPosition> positions;
  std::vector<double> refGrey;
  Parameter param;
  const ABMMaskInfo* maskInfo = nullptr;
  std::vector<bool> reduceMask;
  int reduceCount = 0;
  const Facets* reference = nullptr;
  const Interpolator* refInterpolator = nullptr;
  const Interpolator* searchInterpolator = nullptr;
  std::vector<FacetID> ids;
  std::vector<Facet> results;
};

} // namespace ABM
} // namespace Kyb
