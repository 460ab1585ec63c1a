#include "KybGrabber.h"

#include "fg_online_tracker.h"
#include "fg_sensor_controller.h"
#include "fg_software_trigger.h"

namespace Kyb
{
Grabber::Grabber()
  : m_onlineTrackerCommands(std::make_unique<FG::OnlineTrackerCommands>(this)),
    m_softwareTriggerCommands(std::make_unique<FG::SoftwareTriggerCommands>(this)),
    m_sensorControllerCommands(std::make_unique<FG::SensorControllerCommands>())
{
}

Grabber::~Grabber() = default;

} // namespace Kyb
