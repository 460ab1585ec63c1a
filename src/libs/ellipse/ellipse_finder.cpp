#include "ellipse_finder.h"

#include "ellipse_finder_jobs.h"
#include "ellipse_finder_scheduler.h"

#include "KybMutex.h"
#include "image.h"
#include "kyb_error.h"

#include <map>

namespace Kyb
{
EllipseFinder::Callback::~Callback() = default;

void EllipseFinder::Callback::ellipsesComputed(const Image*, std::vector<Ellipse>*, double*) {}

EllipseFinder::EllipseFinder()
    : m_parameterLock(new MutexReadWrite(KYB_LOCATION)),
      m_finderLock(new Mutex(KYB_LOCATION))
{}

EllipseFinder::EllipseFinder(const EllipseFinder&)
{
  progError("Kyb::EllipseFinder::EllipseFinder", KYB_SOURCE_NAME, __LINE__, "kein copyconstructor");
}

EllipseFinder& EllipseFinder::operator=(const EllipseFinder&)
{
  progError("Kyb::EllipseFinder::operator =", KYB_SOURCE_NAME, __LINE__, "kein copyoperator");
}

EllipseFinder::~EllipseFinder()
{
  abortWork();
  delete m_parameterLock;
  delete m_finderLock;
}

void EllipseFinder::InitLibrary() {}

void EllipseFinder::setParameter(bool refine, const EllipseParameter& parameter)
{
  m_parameterLock->lockWrite();
  m_refine = refine;
  m_parameter = parameter;
  m_parameterLock->unlockWrite(KYB_LOCATION);
}

void EllipseFinder::setMinContrast(unsigned int minContrast)
{
  m_parameterLock->lockWrite();
  m_minContrast = minContrast;
  m_parameterLock->unlockWrite(KYB_LOCATION);
}

void EllipseFinder::setCallback(Callback* callback)
{
  m_parameterLock->lockWrite();
  if (m_callback)
  {
    m_parameterLock->unlockWrite(KYB_LOCATION);
    progError("Kyb::EllipseFinder::setCallback", KYB_SOURCE_NAME, __LINE__, "Es kann nur einen Callback geben");
  }
  m_callback = callback;
  m_parameterLock->unlockWrite(KYB_LOCATION);
}

EllipseFinder::Callback* EllipseFinder::fetchCallback()
{
  m_parameterLock->lockRead();
  Callback* callback = m_callback;
  m_parameterLock->unlockRead(KYB_LOCATION);
  return callback;
}

void EllipseFinder::findInImage(const Image* image, std::vector<Ellipse>* ellipses, double* contrast)
{
  AutoMutex finderLock(m_finderLock);
  if (m_aborting)
    return;
  if (m_waiting)
  {
    finderLock.unlock();
    progError("Kyb::EllipseFinder::findInImage", KYB_SOURCE_NAME, __LINE__, "findInImage after wait");
  }
  if (!m_scheduler)
  {
    m_scheduler = new EllipseFinderNS::Scheduler(this);
    m_scheduler->start(QThread::InheritPriority);
  }
  // The finder lock stays held until the job is queued, so that no abortWork
  // can delete the scheduler in between.
  m_parameterLock->lockRead();
  m_scheduler->addJob(
      EllipseFinderNS::Job(image, m_refine, m_minContrast, m_parameter, ellipses, contrast, m_scheduler));
  const bool hasCallback = m_callback != nullptr;
  m_parameterLock->unlockRead(KYB_LOCATION);
  finderLock.unlock();
  if (hasCallback)
    return;
  wait();
  abortWork();
}

void EllipseFinder::wait()
{
  AutoMutex lock(m_finderLock);
  m_waiting = true;
  if (m_scheduler)
    m_scheduler->waitForJobs();
  m_waiting = false;
}

void EllipseFinder::abortWork()
{
  AutoMutex lock(m_finderLock);
  m_aborting = true;
  if (m_scheduler)
  {
    m_scheduler->finishWork();
    m_scheduler->wait();
    delete m_scheduler;
    m_scheduler = nullptr;
  }
  m_aborting = false;
}

unsigned int EllipseFinder::rescanBarcodes(const Image* image, std::vector<Ellipse>* ellipses)
{
  m_parameterLock->lockRead();
  const EllipseFinderNS::Job job(image, m_refine, m_minContrast, m_parameter, nullptr, nullptr, nullptr);
  m_parameterLock->unlockRead(KYB_LOCATION);
  unsigned int count = 0;
  std::map<int, std::size_t> owners;
  std::vector<Ellipse>& marks = *ellipses;
  for (std::size_t i = 0; i < marks.size(); ++i)
  {
    if (!job.getBarcodeOfEllipse(&marks[i]))
      continue;
    const auto [owner, unique] = owners.emplace(marks[i].getEllipseId(), i);
    if (unique)
    {
      ++count;
      continue;
    }
    marks[i].setEllipseId(EllipseFinderNS::UNCODED_MARK);
    Ellipse& first = marks[owner->second];
    if (first.getEllipseId() != EllipseFinderNS::UNCODED_MARK)
    {
      --count;
      first.setEllipseId(EllipseFinderNS::UNCODED_MARK);
    }
  }
  return count;
}

bool EllipseFinder::findCenterOfEllipse(const Image* image, const BaVec2d<double>& start, Ellipse* ellipse)
{
  m_parameterLock->lockRead();
  // A job without scheduler holds the refine flag in its second-pass flag.
  const EllipseFinderNS::Job job(image, m_refine, m_minContrast, m_parameter, nullptr, nullptr, nullptr);
  m_parameterLock->unlockRead(KYB_LOCATION);
  Ellipse mark(BaPoint2d<double>(start, EllipseFinderNS::UNCODED_MARK), -1.0, 0.0, 0.0);
  if (!job.measureSingleMark(&mark))
    return false;
  job.getBarcodeOfEllipse(&mark);
  *ellipse = mark;
  return true;
}

} // namespace Kyb
