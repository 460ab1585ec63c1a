#pragma once

#include "ellipse_global.h"
#include "ellipse_parameter.h"

#include "BaVec2d.h"
#include "Ellipse.h"

#include <vector>

namespace Kyb
{
class Image;
class Mutex;
class MutexReadWrite;

namespace EllipseFinderNS
{
class Scheduler;
}

// Finds the elliptical images of circular marks in grey images with sub-pixel
// centres and reads the code rings of coded marks. Whole-image searches run as
// jobs on worker threads, one per processor.
class KYBELLIPSE_EXPORT EllipseFinder
{
public:
  // Told on a worker thread when a job has ended, with no lock of the finder held.
  class KYBELLIPSE_EXPORT Callback
  {
  public:
    Callback() = default;
    Callback(const Callback&) {}
    Callback& operator=(const Callback&) { return *this; }
    virtual ~Callback();
    virtual void ellipsesComputed(const Image* image, std::vector<Ellipse>* ellipses, double* contrast);
  };

  EllipseFinder();
  ~EllipseFinder();

  static void InitLibrary();

  // Jobs already queued keep the parameter they were built with.
  void setParameter(bool refine, const EllipseParameter& parameter);
  // Least contrast in grey levels of a mark of the whole-image search.
  void setMinContrast(unsigned int minContrast);
  // Only one callback can ever be set.
  void setCallback(Callback* callback);

  // Appends the marks of the image to the list; the contrast, when asked,
  // receives their mean contrast in percent of the grey range. Without a
  // callback the call returns when the marks are found and the threads have
  // ended; with one it returns at once and the callback is told later.
  void findInImage(const Image* image, std::vector<Ellipse>* ellipses, double* contrast);
  // Returns when every queued job has ended; the threads stay.
  void wait();
  // Ends the threads; running pieces complete, unfinished jobs are dropped without callback.
  void abortWork();

  // Reads the codes of the marks again; codes that occur twice are taken from
  // all their marks. Returns the number of marks with a unique code.
  unsigned int rescanBarcodes(const Image* image, std::vector<Ellipse>* ellipses);
  // Fits one mark near the start point on the calling thread and reads its
  // code; false leaves the output unchanged.
  bool findCenterOfEllipse(const Image* image, const BaVec2d<double>& start, Ellipse* ellipse);

private:
  friend class EllipseFinderNS::Scheduler;

  EllipseFinder(const EllipseFinder&);
  EllipseFinder& operator=(const EllipseFinder&);

  // Read under the parameter lock, for the job engine.
  Callback* fetchCallback();

  EllipseFinderNS::Scheduler* m_scheduler = nullptr;
  Callback* m_callback = nullptr;
  EllipseParameter m_parameter;
  unsigned int m_minContrast = 20;
  bool m_refine = false;
  bool m_waiting = false;
  bool m_aborting = false;
  MutexReadWrite* m_parameterLock;
  Mutex* m_finderLock;
};

} // namespace Kyb
