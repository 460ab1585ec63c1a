#pragma once

#include "fg_global.h"

#include <cstdint>
#include <vector>

namespace Kyb
{
class ErrorLog;
class Grabber;
class VexoStorageParams;

// The projector slide of a fringe-projection sensor: selects a pattern field,
// moves the carrier and tells the fringe periods. Vexo2 sensors compute the
// motor position of a field here; the other sensors let the server move to a
// field by its name.
class KYBFGRABBER_EXPORT VexoSlideObject
{
public:
  enum SlideType_t : std::int32_t
  {
    SLIDE_TARGET = 0,
    SLIDE_LAMBDA1A = 1,
    SLIDE_LAMBDA1B = 2,
    SLIDE_LAMBDA1C = 3,
    SLIDE_LAMBDA1D = 4,
    SLIDE_LAMBDA2A = 5,
    SLIDE_LAMBDA2B = 6,
    SLIDE_LAMBDA2C = 7,
    SLIDE_LAMBDA2D = 8,
    SLIDE_LAMBDA3A = 9,
    SLIDE_LAMBDA3B = 10,
    SLIDE_LAMBDA3C = 11,
    SLIDE_LAMBDA3D = 12,
    SLIDE_GRAYCODE0 = 13,
    SLIDE_GRAYCODE1 = 14,
    SLIDE_GRAYCODE2 = 15,
    SLIDE_GRAYCODE3 = 16,
    SLIDE_GRAYCODE4 = 17,
    SLIDE_GRAYCODE5 = 18,
    SLIDE_GRAYCODE6 = 19,
    SLIDE_TRANSPARENT = 20,
    SLIDE_POINTS = 21
  };

  explicit VexoSlideObject(Grabber* grabber) : m_grabber(grabber) {}
  VexoSlideObject(const VexoSlideObject&) = default;
  VexoSlideObject& operator=(const VexoSlideObject&) = default;
  virtual ~VexoSlideObject();

  // The slide last selected; position receives the position last reached.
  SlideType_t getSlide(std::int32_t* position) const;

  virtual bool isSetOfFirstSlidePossible() const = 0;
  virtual bool isCalibrateOfSlidePossible() const = 0;
  virtual std::uint32_t getPositionDivisor() const = 0;
  virtual bool isSlideMovingQueriable() const = 0;
  virtual std::vector<SlideType_t> getAvailableSlides() = 0;
  virtual std::uint32_t getIndexOfSlide(SlideType_t type) = 0;
  // The flag goes to the server unchanged.
  virtual bool setSlide(SlideType_t type, bool flag, ErrorLog* log) = 0;
  virtual bool isSetSlideAdvancedPossible() const = 0;
  virtual bool setSlideAdvanced(SlideType_t type, bool flag, double phase, ErrorLog* log);
  // Positions outside 0 to the sensor's maximum are a programming error.
  virtual bool moveSlide(std::int32_t position, bool flag, ErrorLog* log);
  virtual bool makeReferenceMovement(bool flag, ErrorLog* log);
  virtual std::vector<double> getLambdaOfFringes() const = 0;
  virtual std::vector<double> getNominalLambdaOfFringes() const = 0;
  virtual std::uint32_t getMinSlideValue() const = 0;
  virtual std::uint32_t getMaxSlideValue() const = 0;
  virtual bool isSlideMoving(bool* moving, ErrorLog* log);
  // Forgets the selection after new slide parameters were saved.
  virtual void resetSlidePosition() = 0;

protected:
  virtual std::uint32_t getSlidePosition(SlideType_t type, double phase) = 0;
  VexoStorageParams& storage() const;

  Grabber* m_grabber;
  SlideType_t m_currentSlide = SLIDE_TARGET;
  std::int32_t m_currentPosition = 0;
};

class KYBFGRABBER_EXPORT Vexo2SlideObject : public VexoSlideObject
{
public:
  using VexoSlideObject::VexoSlideObject;

  bool isSetOfFirstSlidePossible() const override { return false; }
  bool isCalibrateOfSlidePossible() const override { return true; }
  std::uint32_t getPositionDivisor() const override { return 1000; }
  bool isSlideMovingQueriable() const override { return false; }
  std::vector<SlideType_t> getAvailableSlides() override;
  std::uint32_t getIndexOfSlide(SlideType_t type) override;
  bool setSlide(SlideType_t type, bool flag, ErrorLog* log) override;
  bool isSetSlideAdvancedPossible() const override { return true; }
  bool setSlideAdvanced(SlideType_t type, bool flag, double phase, ErrorLog* log) override;
  std::vector<double> getLambdaOfFringes() const override;
  std::vector<double> getNominalLambdaOfFringes() const override;
  std::uint32_t getMinSlideValue() const override { return 0; }
  std::uint32_t getMaxSlideValue() const override { return 38000; }
  void resetSlidePosition() override { m_currentSlide = SLIDE_TARGET; }

  // Public for the tests of the position formula.
  std::uint32_t getSlidePosition(SlideType_t type, double phase) override;
};

// The slides whose fields the server selects by name.
class KYBFGRABBER_EXPORT NamedSlideObject : public VexoSlideObject
{
public:
  using VexoSlideObject::VexoSlideObject;

  bool isSetOfFirstSlidePossible() const override { return true; }
  std::uint32_t getPositionDivisor() const override { return 10; }
  bool isSlideMovingQueriable() const override { return true; }
  bool setSlide(SlideType_t type, bool flag, ErrorLog* log) override;
  bool isSetSlideAdvancedPossible() const override { return false; }
  std::uint32_t getMinSlideValue() const override { return 0; }
  std::uint32_t getMaxSlideValue() const override { return 35999; }
  bool isSlideMoving(bool* moving, ErrorLog* log) override;
  void resetSlidePosition() override;

protected:
  // Null for a field this slide kind has no name for.
  virtual const char* serverName(SlideType_t type) const = 0;
  std::uint32_t getSlidePosition(SlideType_t type, double phase) override;
};

class KYBFGRABBER_EXPORT BrennGraySlideBase : public NamedSlideObject
{
public:
  using NamedSlideObject::NamedSlideObject;

  bool isCalibrateOfSlidePossible() const override { return false; }
  std::uint32_t getIndexOfSlide(SlideType_t type) override;
  std::vector<double> getLambdaOfFringes() const override { return {118.7}; }
  std::vector<double> getNominalLambdaOfFringes() const override { return {118.7}; }

protected:
  const char* serverName(SlideType_t type) const override;
};

class KYBFGRABBER_EXPORT BrennGraySlideObject : public BrennGraySlideBase
{
public:
  using BrennGraySlideBase::BrennGraySlideBase;
  std::vector<SlideType_t> getAvailableSlides() override;
};

class KYBFGRABBER_EXPORT BrennGraySlideSeObject : public BrennGraySlideBase
{
public:
  using BrennGraySlideBase::BrennGraySlideBase;
  std::vector<SlideType_t> getAvailableSlides() override;
};

class KYBFGRABBER_EXPORT BrennGraySlideSeHrObject : public BrennGraySlideBase
{
public:
  using BrennGraySlideBase::BrennGraySlideBase;
  std::vector<SlideType_t> getAvailableSlides() override;
};

class KYBFGRABBER_EXPORT TolvikHeterodyneSlideBase : public NamedSlideObject
{
public:
  using NamedSlideObject::NamedSlideObject;

  bool isCalibrateOfSlidePossible() const override { return true; }
  std::vector<SlideType_t> getAvailableSlides() override;
  // Transparent and points swap places against the list order.
  std::uint32_t getIndexOfSlide(SlideType_t type) override;
  std::vector<double> getLambdaOfFringes() const override;
  std::vector<double> getNominalLambdaOfFringes() const override { return {61.0, 65.0, 69.0}; }

protected:
  const char* serverName(SlideType_t type) const override;
};

} // namespace Kyb
