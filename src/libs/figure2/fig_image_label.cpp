#include "fig_image_label.h"

#include "fig_stream_support.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_param_error.h"
#include "kyb_translator.h"

#include <array>
#include <memory>

namespace Kyb::Fig2
{
namespace
{
constexpr std::array<const char*, 11> LABEL_TYPE_IDS{
    "unknown",    "point",       "line",           "angle",       "displacement_field", "imported_image_data",
    "info_label", "strain_grid", "strain_section", "stage_point", "dof_origin"};

[[noreturn]] void reportType(const char* message, std::uint32_t type)
{
  KYB_PROG_ERROR(QString::fromLatin1(message).arg(type).toUtf8().constData());
}
} // namespace

ImageLabelCreator::Registry ImageLabelCreator::_creators;

ImageLabelCreator::ImageLabelCreator(Type_t type) : m_type(type)
{
  if (_creators.count(type))
    reportType("Duplicate element creator registered for element type %1", type);
  _creators[type] = this;
}

ImageLabelCreator::~ImageLabelCreator()
{
  const auto found = _creators.find(m_type);
  if (found == _creators.end())
    reportType("Creator not registered for element type %1", m_type);
  _creators.erase(found);
}

ImageLabel* ImageLabelCreator::create(Type_t type)
{
  const auto found = _creators.find(type);
  if (found == _creators.end())
    reportType("No image label creator found for element type %1", type);
  return found->second->create();
}

void ImageLabelCreator::save(Kyb::IO::OutStream& stream, const ImageLabel* label)
{
  stream.beginBlock(4, 1);
  stream.writeUInt(label->getLabelType());
  stream.endBlock();
  label->save(stream, 0, 0);
}

ImageLabel* ImageLabelCreator::load(Kyb::IO::InStream& stream)
{
  stream.openBlock();
  if (stream.getBlockVersion() > 1)
    StreamSupport::throwWrongBlockVersion();
  std::uint32_t type = 0;
  stream.readUInt(&type);
  stream.closeBlock();
  // A label type without a creator comes from the file, not from the code.
  if (!_creators.count(Type_t(type)))
    StreamSupport::throwInvalidValue();
  std::unique_ptr<ImageLabel> label(create(Type_t(type)));
  label->load(stream, 0, 0);
  return label.release();
}

QString ImageLabelCreator::getLabelTypeId(Type_t type)
{
  return type < LABEL_TYPE_IDS.size() ? QString::fromLatin1(LABEL_TYPE_IDS[type]) : QString();
}

ImageLabelCreator::Type_t ImageLabelCreator::parseLabelTypeId(const QString& id)
{
  for (std::uint32_t type = 0; type < LABEL_TYPE_IDS.size(); ++type)
    if (id == QLatin1String(LABEL_TYPE_IDS[type]))
      return Type_t(type);
  throw Kyb::ParamError(Kyb::translate("Figure_ImageLabel_err", "unknown image label type '%1'").arg(id), -1);
}

void ImageLabelCreator::destroyCreators()
{
  while (!_creators.empty())
    delete _creators.begin()->second;
}

ImageLabel::ImageLabel(ImageLabelCreator::Type_t type) : LabelBase(IMAGE_LABEL), m_labelType(type) {}

ImageLabel::ImageLabel(const ImageLabel& other) = default;

ImageLabel::~ImageLabel() = default;

} // namespace Kyb::Fig2
