#pragma once

// The legend and tolerance template files of the legend editor (".legend",
// ".tol_params"): the number 1, the number of templates and per template its
// name followed by its text record.

#include "leg_global.h"
#include "leg_legend.h"
#include "leg_tolerance.h"

#include <QString>

#include <vector>

namespace Kyb::Legend2
{
// Saves replace the file only when it was written completely: a failed save
// keeps the old file and returns false.
KYBLEGEND2_EXPORT bool saveLegendTemplates(const QString& fileName, const std::vector<Legend>& templates);
// Loads change the templates only when the whole file was read.
KYBLEGEND2_EXPORT bool loadLegendTemplates(const QString& fileName, std::vector<Legend>* templates);
KYBLEGEND2_EXPORT bool saveToleranceTemplates(const QString& fileName, const std::vector<ToleranceParams>& templates);
KYBLEGEND2_EXPORT bool loadToleranceTemplates(const QString& fileName, std::vector<ToleranceParams>* templates);

} // namespace Kyb::Legend2
