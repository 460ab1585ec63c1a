#pragma once

// The calibration library's classes in one include; the library's own sources
// include the header of each class they use.

#include "KybCALAdapter.h"
#include "KybCALBase.h"
#include "KybCALBundleAdjustment.h"
#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALCoordSystem.h"
#include "KybCALFile.h"
#include "KybCALInformation.h"
#include "KybCALInternalOrientation.h"
#include "KybCALIntersection.h"
#include "KybCALObject.h"
#include "KybCALObjectPoint.h"
#include "KybCALObservOr.h"
#include "KybCALObservPoint.h"
#include "KybCALOrientation.h"
#include "KybCALScaleBar.h"
#include "KybCALSensor.h"
#include "KybCALTokenInterfaces.h"
