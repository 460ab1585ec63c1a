#pragma once

// Scores a point identification on a synthetic block against its truth: how
// many uncoded marks (and how many of their observations) got an id, and
// whether any id joins observations of different marks.

#include "KybCALIterator.h"
#include "cal_synthetic_block.h"

#include <map>
#include <set>
#include <vector>

namespace CalIdentTest
{
struct UncodedObservation
{
  Kyb::Cal::TestSupport::ImageKey image;
  Kyb::BaVec2d<double> pixel;
  int trueId;
};

struct IdentificationScore
{
  unsigned int identifiableMarks = 0; // marks seen in three images or more
  unsigned int foundMarks = 0;        // of those, marks with an id of their own
  unsigned int identifiable = 0;      // observations of the identifiable marks
  unsigned int identified = 0;        // of those, observations that carry an id
  unsigned int falsePairs = 0;        // ids given to observations of more than one mark
  unsigned int splitMarks = 0;        // marks whose observations carry more than one id
  unsigned int codedChanged = 0;      // coded observations whose id or type changed

  double markRate() const { return identifiableMarks == 0 ? 1.0 : double(foundMarks) / identifiableMarks; }
  double rate() const { return identifiable == 0 ? 1.0 : double(identified) / identifiable; }
};

// The uncoded observations of a block before any identification, with the
// mark each one shows.
inline std::vector<UncodedObservation> uncodedObservations(Kyb::Cal::TestSupport::SyntheticBlock& block)
{
  std::vector<UncodedObservation> observations;
  for (const auto& [key, trueId] : block.truth().uncodedIds)
    observations.push_back({key.first, block.image(key.first).getPoint(key.second).position, trueId});
  return observations;
}

inline IdentificationScore scoreIdentification(Kyb::Cal::TestSupport::SyntheticBlock& block,
                                               const std::vector<UncodedObservation>& observations)
{
  IdentificationScore score;
  std::map<int, unsigned int> imagesOfMark;
  for (const UncodedObservation& o : observations)
    ++imagesOfMark[o.trueId];
  std::map<int, std::set<int>> marksOfId;
  std::map<int, std::set<int>> idsOfMark;
  for (const UncodedObservation& o : observations)
  {
    const Kyb::Cal::Image& image = block.image(o.image);
    int id = -1;
    // Identification renames points but never moves them.
    for (const auto& [pointId, point] : image.getPointContainer())
      if (point.position == o.pixel)
        id = pointId;
    if (id >= 0)
    {
      marksOfId[id].insert(o.trueId);
      idsOfMark[o.trueId].insert(id);
    }
    if (imagesOfMark[o.trueId] >= 3)
    {
      ++score.identifiable;
      score.identified += id >= 0 ? 1 : 0;
    }
  }
  for (const auto& entry : marksOfId)
    score.falsePairs += entry.second.size() > 1 ? 1 : 0;
  for (const auto& entry : idsOfMark)
    score.splitMarks += entry.second.size() > 1 ? 1 : 0;
  for (const auto& [mark, images] : imagesOfMark)
  {
    if (images < 3)
      continue;
    ++score.identifiableMarks;
    const auto ids = idsOfMark.find(mark);
    if (ids == idsOfMark.end())
      continue;
    for (int id : ids->second)
      if (marksOfId[id].size() == 1)
      {
        ++score.foundMarks;
        break;
      }
  }
  for (const auto& [key, pixel] : block.truth().pixels)
  {
    if (key.second < 0)
      continue;
    const Kyb::Cal::ImagePoint* point = block.image(key.first).getPointP(key.second);
    score.codedChanged += !point || point->type != Kyb::Cal::ImagePoint::CODED ? 1 : 0;
  }
  return score;
}
} // namespace CalIdentTest
