#pragma once

// Readers of the data that figures of the previous generation stored.

#include "fig_global.h"

#include "leg_legend.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace Kyb
{
class Image;
namespace IO
{
class InStream;
}
} // namespace Kyb

namespace Kyb::Fig2
{
class ImageData;

class KYBFIGURE2_EXPORT Import
{
public:
  // The file type of figure files of the previous generation.
  static constexpr const char* FILE_TYPE = "FIGURE-GRAPHICS";

  // True for a stream of the previous figure file type.
  static bool canImportFile(const Kyb::IO::InStream* stream);
  // True when the file type text occurs anywhere in the bytes, zero bytes included.
  static bool canImportFile(const std::vector<char>& bytes);

  // The picture of an old image variable and the image data that came with it;
  // either may be missing (an unknown image kind gives no picture).
  struct OldImage
  {
    std::unique_ptr<Kyb::Image> picture;
    std::unique_ptr<ImageData> imageData;
  };

  // An old image record: the image block, the picture and the optional image data.
  static OldImage importImageVariable(Kyb::IO::InStream& stream);
  // An old legend record: the legend parameters and, from block version 4, the legend data.
  static std::pair<Legend2::Legend, Legend2::Data> importLegendVariable(Kyb::IO::InStream& stream);
  // An old chart record with its data sets, which are dropped; gives the chart's name.
  static QString importChartVariable(Kyb::IO::InStream& stream);

  // A plain label text as rich text: line feeds become line breaks. Texts
  // that already carry markup are kept.
  static QString convertUnformattedLabelText(const QString& text);

private:
  Import() = delete;

  static std::unique_ptr<ImageData> importImageData(Kyb::IO::InStream& stream);
  static void skipChartDataset(Kyb::IO::InStream& stream);
};

} // namespace Kyb::Fig2
