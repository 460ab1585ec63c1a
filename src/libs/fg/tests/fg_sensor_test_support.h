#pragma once

// A grabber on the in-process stand-in with the sensor objects of one kind,
// and the text forms of requests as the stand-in logs them.
#include "fg_grabber_support.h"
#include "fg_light.h"
#include "fg_slide.h"
#include "fg_storage.h"

#include <QByteArray>
#include <QStringList>
#include <memory>
#include <span>

namespace FGTest
{
inline QString hexOf(std::span<const char> bytes)
{
  return QString::fromLatin1(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex());
}

// "<function> <size> <hex>", the stand-in's log line of a request.
inline QString requestLine(int function, std::span<const char> bytes)
{
  return QStringLiteral("%1 %2 %3").arg(function).arg(bytes.size()).arg(hexOf(bytes));
}

template <typename T>
QString valueHex(T value)
{
  return hexOf({reinterpret_cast<const char*>(&value), sizeof value});
}

class SensorTest : public GrabberTest
{
protected:
  template <typename Light, typename Storage, typename Slide>
  void startSensor(const QString& scenario, const std::vector<Kyb::Grabber::Camera>& cameras = {{0, 0}, {0, 1}, {1, 0}})
  {
    start(scenario, 8, 4, 8, cameras);
    grabber->setSensorObjects(std::make_unique<Light>(grabber.get()), std::make_unique<Storage>(grabber.get()),
                              std::make_unique<Slide>(grabber.get()));
  }

  Kyb::LightGrabberObject& light() { return *grabber->getLightObject(); }
  Kyb::VexoStorageParams& storage() { return *grabber->getVexoStorageObject(); }
  Kyb::VexoSlideObject& slide() { return *grabber->getVexoSlideObject(); }
};

} // namespace FGTest
