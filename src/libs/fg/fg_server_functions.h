#pragma once

// The numbers of the server functions the client calls, and the check that
// the server was initialized before a call.

#include "KybGrabber.h"

#include "kyb_error.h"

#include <cstdint>
#include <source_location>

namespace Kyb::FG
{
namespace Function
{
// Start, close and the save directory.
inline constexpr std::int32_t ANALYZE_HARDWARE = 11;
inline constexpr std::int32_t INIT = 13;
inline constexpr std::int32_t CLOSE = 14;
inline constexpr std::int32_t SAVE_DIRECTORY = 15;
inline constexpr std::int32_t SAVE_NUMBER = 16;
inline constexpr std::int32_t CLOSE_NOTICE = 17;
// Triggered snaps.
inline constexpr std::int32_t GET_TRIGGER_COUNTS = 18;
inline constexpr std::int32_t FETCH_TRIGGER_BUFFERS = 19;
inline constexpr std::int32_t SETUP_TRIGGER = 20;
inline constexpr std::int32_t FETCH_TRIGGER_COUNT = 21;
inline constexpr std::int32_t SET_SAVE_OFFSET = 22;
// Board information.
inline constexpr std::int32_t MAX_SHUTTER_TIME_BY_FPS = 25;
inline constexpr std::int32_t MAX_FPS = 26;
inline constexpr std::int32_t MAX_RESOLUTION = 27;
inline constexpr std::int32_t MAX_IMAGES_IN_MEMORY = 28;
inline constexpr std::int32_t FAST_SNAP_LIMIT_FPS = 29;
inline constexpr std::int32_t FAST_SNAP_MAX_IMAGES_IN_MEMORY = 30;
// Shutter and images.
inline constexpr std::int32_t SET_SHUTTER_TIME = 31;
inline constexpr std::int32_t GET_SHUTTER_TIME = 32;
inline constexpr std::int32_t IMAGE_HEADER = 33;
inline constexpr std::int32_t IMAGE_PIECE = 34;
// Slide and stored device data.
inline constexpr std::int32_t SET_SLIDE_BY_NAME = 45;
inline constexpr std::int32_t MOVE_SLIDE = 46;
inline constexpr std::int32_t SLIDE_REFERENCE_MOVEMENT = 47;
inline constexpr std::int32_t SAVE_SLIDE_PARAMS = 49;
inline constexpr std::int32_t READ_SLIDE_PARAMS = 51;
inline constexpr std::int32_t SAVE_DEVICE = 52;
inline constexpr std::int32_t READ_DEVICE = 53;
inline constexpr std::int32_t IS_SLIDE_MOVING = 142;
inline constexpr std::int32_t STORE_TOLVIK_FACTOR = 175;
// Buffers.
inline constexpr std::int32_t ALLOCATE_BUFFER = 54;
inline constexpr std::int32_t FREE_BUFFER = 55;
inline constexpr std::int32_t LOCK_BUFFER = 56;
inline constexpr std::int32_t MULTI_SNAP = 57;
inline constexpr std::int32_t READ_PIXEL = 123;
inline constexpr std::int32_t CAMERA_TEMPERATURE = 170;
// Live video.
inline constexpr std::int32_t CLEAR_LIVE_VIDEO = 58;
inline constexpr std::int32_t START_LIVE_VIDEO = 59;
inline constexpr std::int32_t STOP_LIVE_VIDEO = 60;
inline constexpr std::int32_t SET_DRAW_SHARED_MEMORY = 61;
inline constexpr std::int32_t DELETE_DRAW_SHARED_MEMORY = 62;
inline constexpr std::int32_t SET_LUT_TABLES = 63;
inline constexpr std::int32_t SET_ZOOM = 64;
inline constexpr std::int32_t DRAW_ONLINE_IMAGE = 65;
inline constexpr std::int32_t GET_LIVE_VIDEO = 87;
inline constexpr std::int32_t RESET_LIVE_COUNTS = 160;
inline constexpr std::int32_t GET_LIVE_COUNTS = 161;
// Light.
inline constexpr std::int32_t RETRO_BRIGHTNESS = 68;
inline constexpr std::int32_t LAMP_BRIGHTNESS = 69;
inline constexpr std::int32_t LASER = 88;
inline constexpr std::int32_t LAMP_WARMUP_TIME = 171;
inline constexpr std::int32_t SWITCH_LAMP = 172;
inline constexpr std::int32_t LAMP_COOL_TIME = 174;
inline constexpr std::int32_t LAMP_WORKING_TIME = 194;
// Phase measurement.
inline constexpr std::int32_t HETERODYNE_PHASE = 50;
inline constexpr std::int32_t GRAYCODE = 71;
inline constexpr std::int32_t MODULATION = 72;
inline constexpr std::int32_t ABSOLUTE_PHASE = 73;
inline constexpr std::int32_t PHASE = 76;
inline constexpr std::int32_t LIGHT_CHANGE = 77;
inline constexpr std::int32_t COMBINE_GRAYLEVEL = 79;
inline constexpr std::int32_t SHUTTER_PHASE = 80;
inline constexpr std::int32_t SLIDE_HETERODYNE = 150;
inline constexpr std::int32_t SLIDE_CALIBRATION = 151;
inline constexpr std::int32_t SHUTTER_MODULATION = 180;
inline constexpr std::int32_t COMBINE_MODULATION = 181;
inline constexpr std::int32_t HETERODYNE_BRENTOL = 182;
inline constexpr std::int32_t LIGHT_FACTOR = 183;
inline constexpr std::int32_t SUBTRACT_DARK_REFERENCE = 190;
// Trigger lists.
inline constexpr std::int32_t SEND_TRIGGER_LIST = 90;
inline constexpr std::int32_t GET_AD_RESULTS = 91;
inline constexpr std::int32_t START_TRIGGER_LIST = 92;
inline constexpr std::int32_t STOP_TRIGGER_LIST = 93;
inline constexpr std::int32_t TRIGGER_LIST_STATUS = 94;
inline constexpr std::int32_t NUMBER_OF_SAMPLES = 95;
inline constexpr std::int32_t CREATE_TRIGGER_SIGNAL = 96;
inline constexpr std::int32_t SETUP_TRIGGER_SIGNAL = 101;
inline constexpr std::int32_t FETCH_TRIGGER_RESULT = 102;
inline constexpr std::int32_t TRIGGER_LOCK = 103;
inline constexpr std::int32_t SKIP_TRIGGER_LIST_ELEMENT = 104;
inline constexpr std::int32_t SIMULATE_INPUT_TRIGGER = 105;
// Online sensor.
inline constexpr std::int32_t ONLINE_PARAMETER = 110;
inline constexpr std::int32_t MOVEMENT_CHECK = 111;
inline constexpr std::int32_t MOVEMENT_PARAMETER = 112;
inline constexpr std::int32_t SENSOR_POSITION = 113;
inline constexpr std::int32_t REF_POINTS = 114;
inline constexpr std::int32_t SENSOR_PARAMETER = 115;
inline constexpr std::int32_t ADJUST_REF_SHUTTER = 116;
inline constexpr std::int32_t SHUTTER_PARAMETER = 117;
inline constexpr std::int32_t SHUTTER_ADJUSTMENT = 118;
inline constexpr std::int32_t MOVEMENT_INFO = 119;
inline constexpr std::int32_t REF_POINT_IDENTIFICATION = 191;
inline constexpr std::int32_t REF_POINT_ID_PARAMETER = 192;
inline constexpr std::int32_t CAL_POSITION_CHECK = 195;
inline constexpr std::int32_t CAL_REFERENCE_POINTS = 196;
inline constexpr std::int32_t CAL_POSITION_PARAMETER = 197;
inline constexpr std::int32_t CAL_POSITION_INFO = 198;
// Sequence mode.
inline constexpr std::int32_t START_SEQUENCE = 124;
inline constexpr std::int32_t STOP_SEQUENCE = 125;
inline constexpr std::int32_t GET_SEQUENCE_COUNTS = 126;
inline constexpr std::int32_t ALLOCATE_SEQUENCE_BUFFER = 127;
inline constexpr std::int32_t FETCH_SEQUENCE_BUFFERS = 128;
inline constexpr std::int32_t FETCH_SEQUENCE_DIRECTORIES = 129;
inline constexpr std::int32_t RELEASE_SEQUENCE_IMAGES = 130;
inline constexpr std::int32_t PLACE_SEQUENCE_IMAGES = 131;
inline constexpr std::int32_t SEQUENCE_SHUTTERS = 140;
inline constexpr std::int32_t CLEAN_UP_SEQUENCE = 141;
// The tracker module (its range and functions).
inline constexpr std::int32_t TRACKER_RANGE = 0x10000;
inline constexpr std::int32_t TRACKER_REFERENCE_BUFFERS = 0x10000;
inline constexpr std::int32_t TRACKER_START = 0x10001;
inline constexpr std::int32_t TRACKER_STOP = 0x10002;
inline constexpr std::int32_t TRACKER_STATUS = 0x10003;
inline constexpr std::int32_t TRACKER_ADD_MARKER = 0x10004;
inline constexpr std::int32_t TRACKER_DELETE_MARKERS = 0x10005;
inline constexpr std::int32_t TRACKER_PARAM_ELLIPSE = 0x10006;
inline constexpr std::int32_t TRACKER_PARAM_FACET = 0x10007;
inline constexpr std::int32_t TRACKER_PARAM_PROTOCOL = 0x10008;
inline constexpr std::int32_t TRACKER_PARAM_WORLD = 0x10009;
inline constexpr std::int32_t TRACKER_MARKER_COUNT = 0x10010;
inline constexpr std::int32_t TRACKER_MARKER = 0x10011;
// The software trigger module.
inline constexpr std::int32_t SOFTWARE_TRIGGER_RANGE = 0x20000;
inline constexpr std::int32_t SOFTWARE_TRIGGER_MAX_FPS = 0x20000;
inline constexpr std::int32_t SOFTWARE_TRIGGER_START = 0x20001;
inline constexpr std::int32_t SOFTWARE_TRIGGER_STATUS = 0x20002;
inline constexpr std::int32_t SOFTWARE_TRIGGER_STOP = 0x20003;
} // namespace Function

// Stops with a program error naming the operation, its source and the line
// of the call when the grabber's server is not initialized.
inline void requireInitialized(const Grabber& grabber, const char* operation, const char* source,
                               const char* message = "Server is not initialized!",
                               std::source_location call = std::source_location::current())
{
  if (!grabber.isInitialized())
    throw ProgError(operation, source, call.line(), message);
}
} // namespace Kyb::FG
