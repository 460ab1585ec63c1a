#pragma once

#include "ellipse_candidates.h"
#include "ellipse_global.h"
#include "ellipse_parameter.h"

#include "BaPoint2d.h"
#include "Ellipse.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kyb
{
class Image;
class Image8;

namespace EllipseFinderNS
{
class Scheduler;
template <class T>
struct GreyImage;

// What one piece of a parallel state measured; written only by that piece.
struct PieceSlot
{
  std::vector<Ellipse> found;
  std::vector<double> radii; // first fits: big radius per candidate of the range, 0 where none
  double contrastSum = 0.0;
};

// The marker search of one image: a state machine whose image-scanning states
// run as pieces on the workers of the scheduler, each piece on its own range
// of candidates. States: 0 prepare, 1 candidates, 2 fit them, 3 merge and
// settle codes, then with refine 4..9 ray fits and a second candidate search,
// 10 final filter; 11 done, 12 aborted.
class KYBELLIPSE_EXPORT Job
{
public:
  static constexpr int STATE_DONE = 11;
  static constexpr int STATE_ABORTED = 12;

  // The scheduler may be null for measuring single marks on the calling thread.
  Job(const Image* image, bool refine, unsigned int minContrast, const EllipseParameter& parameter,
      std::vector<Ellipse>* result, double* contrast, Scheduler* scheduler);
  Job(const Job&) = default;
  Job& operator=(const Job&) = default;
  ~Job();

  // Runs one piece of the current state and tells the next state and its piece count.
  void computeState(unsigned int piece, int* next, unsigned int* nextPieces);

  // Reads the code ring of a mark: true with the code as its id, false with id -1.
  bool getBarcodeOfEllipse(Ellipse* ellipse) const;
  // Drops new marks found twice and withdraws codes that two marks claim.
  void checkEllipses();
  // Drops uncoded marks that lie within the code ring of a coded mark.
  void removeOnBarcode();
  // Drops outliers of shape and size and the worse of two marks too close together.
  void filterPoints();

  // Measures one mark from its start position; refine measures both ways and keeps the better.
  bool measureSingleMark(Ellipse* ellipse) const;

  // The range [start, end) of candidates of a piece.
  static void pieceRange(std::size_t candidates, unsigned int pieces, unsigned int piece, std::size_t* start,
                         std::size_t* end);

  // For the stages and their tests.
  std::vector<int>* weights() { return &m_weights; }
  void setMarksBeforeMerge(unsigned int index) { m_marksBeforeMerge = index; }

private:
  friend class Scheduler;

  template <class F>
  auto withTypedImage(const char* function, F&& work) const;

  // Serial stages.
  void startFirstPass();
  void mergeFirstPass();
  void startSecondPass();
  void mergeSecondSearch();
  void mergeLastFit();
  unsigned int appendSlots(int weight);
  bool findCandidates();
  bool findFurtherCandidates();
  // The binarised image in which marks are set pixels; null when the binarisation failed.
  std::unique_ptr<Image8> prepareWorkingImage() const;
  std::unique_ptr<Image8> markPixels(const Image* image) const;
  unsigned int minBlobPixels() const;

  // Parallel stages.
  template <class T>
  void fitBlobCandidates(const GreyImage<T>& image, unsigned int piece);
  template <class T>
  void rayFitCandidates(const GreyImage<T>& image, unsigned int piece);
  template <class T>
  void fitNewCandidates(const GreyImage<T>& image, unsigned int piece);
  void runParallelState(unsigned int piece);

  unsigned int parallelPieces() const;
  // The outer limit of the code ring in big radii.
  double codeRingReach(const char* function) const;

  const Image* m_image;
  bool m_secondPass;
  unsigned int m_minContrast;
  EllipseParameter m_parameter;
  std::vector<Ellipse>* m_result;
  double* m_contrast;
  Scheduler* m_scheduler;
  std::vector<BaPoint2d<double>> m_candidates;
  std::vector<unsigned int> m_pixelCounts;
  std::vector<PieceSlot> m_slots;
  unsigned int m_marksBeforeMerge = 0;
  std::vector<double> m_radii;
  bool m_refine = false;
  std::vector<int> m_weights;
  unsigned int m_rayLength = 0;
  std::uint32_t m_maxGrey = 0;
  // Kept by the scheduler under its job lock.
  int m_state = 0;
  unsigned int m_pieceCount = 1;
  unsigned int m_running = 0;
  unsigned int m_finished = 0;
  bool m_aborted = false;
};

} // namespace EllipseFinderNS
} // namespace Kyb
